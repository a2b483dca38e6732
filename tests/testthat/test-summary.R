# summary() of span-set vectors, alone and as data frame columns.

test_that("summary() counts elements and spans and gives the extent and total length", {
  x <- SS(c(3600, 7200, 10800, 12600), numeric(0), NA, c(0, 0), c(86400, 90000), tzone = "Europe/Berlin")
  s <- summary(x)
  expect_s3_class(s, "summaryDefault")
  expect_identical(unclass(s), c(
    Elements = "5", "NA's" = "1", Empty = "1", Spans = "4",
    Earliest = "1970-01-01 01:00:00", Latest = "1970-01-02 02:00:00", Length = "2.5 hours"
  ))
  open <- summary(SS(c(-Inf, 0), c(10, 20), c(30, Inf)))
  expect_identical(unname(unclass(open)[c("Earliest", "Latest", "Length")]), c("-Inf", "Inf", "Inf"))
  expect_identical(unclass(summary(SS(NA, NA)))[["Earliest"]], NA_character_)
  expect_identical(unclass(summary(SS(c(0, 90))))[["Length"]], "1.5 mins")
  expect_identical(unclass(summary(SS(c(0, 86400 * 3))))[["Length"]], "3 days")
  # a data frame column shows the same lines
  out <- capture.output(summary(data.frame(id = 1:5, when = x)))
  expect_match(out, "Spans   :4", fixed = TRUE, all = FALSE)
  expect_match(out, "Latest  :1970-01-02 02:00:00", fixed = TRUE, all = FALSE)
})
