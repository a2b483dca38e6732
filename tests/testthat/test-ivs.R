# ivs itself, where it is installed: what as_iv() makes must be an interval
# vector ivs' own verbs accept, and what ivs makes must convert as documented.
# (test-inputs.R and test-convert.R cover the record without ivs.)

# Spans of positive length whose ends also meet (30 to 40 and 40 to 55), so
# the open reading of overlaps is the one that matches ivs' half-open one.
ivs_fixture <- function(tz = "Asia/Tokyo") {
  spanset(.POSIXct(c(30, 10, 40, NA, 100, 0), tz), .POSIXct(c(40, 35, 55, NA, 130, 5), tz))
}

test_that("as_iv() output works with ivs' grouping, joins and set operations", {
  skip_if_not_installed("ivs")
  x <- ivs_fixture()
  y <- spanset(.POSIXct(c(5, 55, 90, 131), "UTC"), .POSIXct(c(12, 60, 101, 140), "UTC"))
  iv_x <- as_iv(x)
  iv_y <- as_iv(y)
  expect_true(ivs::is_iv(iv_x))
  expect_identical(length(iv_x), length(x))

  # groups merge spans that overlap or meet, as a squash does
  groups <- as_spanset(ivs::iv_groups(iv_x))
  expect_identical(span_squash(groups, na_rm = TRUE), span_squash(x, na_rm = TRUE))
  expect_identical(sort(span_start(groups)), .POSIXct(c(0, 10, 100), "Asia/Tokyo"))
  expect_identical(attr(groups, "tzone"), "Asia/Tokyo")

  # [a, b) and [c, d) share a point exactly when (a, b) and (c, d) do. (ivs
  # matches a missing needle to missing intervals; we match it to nothing.)
  cols <- c("needles", "haystack")
  xj <- x[-4]
  iv_xj <- iv_x[-4]
  for (pair in list(list(iv_xj, iv_y, xj, y), list(iv_y, iv_xj, y, xj), list(iv_xj, iv_xj, xj, xj))) {
    theirs <- as.data.frame(ivs::iv_locate_overlaps(pair[[1]], pair[[2]]))[cols]
    ours <- span_locate_overlaps(pair[[3]], pair[[4]], bounds = "()")[cols]
    theirs <- theirs[order(theirs$needles, theirs$haystack), ]
    rownames(theirs) <- NULL
    expect_identical(ours, theirs)
  }
  expect_identical(
    span_count_overlaps(x, y, bounds = "()"),
    replace(ivs::iv_count_overlaps(iv_x, iv_y), 4L, NA)
  )

  # the union of two vectors is one squash of both
  union <- as_spanset(ivs::iv_set_union(iv_x[!is.na(iv_x)], iv_y))
  expect_identical(span_squash(union), span_squash(c(x, y), na_rm = TRUE))
})

test_that("intervals from ivs::iv() convert as documented, and round trips hold", {
  skip_if_not_installed("ivs")
  x <- ivs_fixture()
  iv <- ivs::iv(.POSIXct(c(30, 10, NA), "Asia/Tokyo"), .POSIXct(c(40, 35, NA), "Asia/Tokyo"))
  # date-times keep their zone; [start, end) is read as the closed span
  expect_identical(as_spanset(iv), x[c(1, 2, 4)])
  expect_identical(span_overlaps(iv, spanset(.POSIXct(40, "UTC"), .POSIXct(41, "UTC"))), c(TRUE, FALSE, NA))
  expect_identical(as_iv(as_spanset(iv)), iv)
  expect_identical(as_spanset(as_iv(x)), x)
  expect_identical(as_iv(x[0]), ivs::iv(.POSIXct(double(), "Asia/Tokyo"), .POSIXct(double(), "Asia/Tokyo")))

  # days are midnight UTC to midnight UTC
  d <- as.Date(c("2024-03-04", NA, "2024-02-28"))
  days <- ivs::iv(d, d + c(2, NA, 2))
  got <- as_spanset(days)
  expect_identical(got, spanset(d, d + c(2, NA, 2)))
  expect_identical(attr(got, "tzone"), "UTC")
  expect_identical(span_start(got), as.POSIXct(c("2024-03-04", NA, "2024-02-28"), tz = "UTC"))
  # across the leap day: two days of 86400 seconds
  expect_identical(span_length(got), c(172800, NA, 172800))
  expect_identical(ivs::iv_start(as_iv(got)), span_start(got))

  # a verb takes ivs input as it takes the converted span sets
  expect_identical(span_union(days, got[c(3, 2, 1)]), span_union(got, got[c(3, 2, 1)]))
})
