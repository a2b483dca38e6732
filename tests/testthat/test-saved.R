# Span-set vectors that users saved with saveRDS() read back and work,
# whatever the class stores today. The fixture was written by version 0.1.0,
# which kept every element as a vector in each of two lists.

test_that("span sets saved by 0.1.0 read back as the same values and work in every verb", {
  saved <- readRDS(test_path("fixtures", "spanset-lists-0.1.0.rds"))
  P <- function(v) as.POSIXct(v, tz = "Europe/Berlin")
  one <- spanset(P(c("2024-03-04 09:00", "2024-03-31 01:30", NA, "2024-10-27 01:00")),
                 P(c("2024-03-04 10:30", "2024-03-31 03:30", NA, "2024-10-27 02:45")))
  now <- c(one, span_union(one[1], one[2]), span_setdiff(one[1], one[1]), as_spanset(P("2024-06-01 12:00")),
           spanset(.POSIXct(-Inf, "Europe/Berlin"), P("2024-01-01 00:00")), span_complement(one[1]))
  x <- saved$x
  expect_true(is_spanset(x))
  expect_identical(as.character(x), as.character(now))
  expect_identical(span_size(x), c(1L, 1L, NA, 1L, 2L, 0L, 1L, 1L, 2L))
  expect_identical(span_start(x), span_start(now))
  expect_identical(span_length(x), span_length(now))
  expect_identical(as.character(span_union(x, rev(x))), as.character(span_union(now, rev(now))))
  expect_identical(span_overlaps(x, now[5]), span_overlaps(now, now[5]))
  expect_identical(as.character(span_squash(x, na_rm = TRUE)), as.character(span_squash(now, na_rm = TRUE)))
  expect_identical(as.character(c(x, now)), rep(as.character(now), 2))
  expect_identical(as.character(saved$df$when[3:5]), as.character(now[3:5]))
  expect_identical(as.character(vctrs::vec_slice(saved$df, 9)$when), as.character(now[9]))
})
