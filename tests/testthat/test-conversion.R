# Conversion of intervals, ranges and points, and the normalisation every
# routine shares.

test_that("intervals normalise to one span or NA", {
  cases <- as.data.frame(matrix(byrow = TRUE, ncol = 4, dimnames = list(NULL, c("start", "span", "lo", "hi")), c(
    100, 50, 100, 150,
    100, -50, 50, 100,
    100, 0, 100, 100,
    100, -0.0, 100, 100,
    100, Inf, 100, Inf,
    100, -Inf, -Inf, 100,
    Inf, 5, Inf, Inf,
    -Inf, 5, -Inf, -Inf,
    Inf, Inf, Inf, Inf,
    -Inf, -Inf, -Inf, -Inf,
    -Inf, Inf, -Inf, Inf,
    Inf, -Inf, -Inf, Inf
  )))
  rec <- cpp("as_spanset_intvl_cpp")(cases$start, cases$span)
  expect_well_formed(rec)
  expect_identical(rec$size, rep(1L, nrow(cases)))
  expect_identical(unlist(rec$starts), cases$lo)
  expect_identical(unlist(rec$ends), cases$hi)

  na <- cpp("as_spanset_intvl_cpp")(c(NA, NaN, 1, 1), c(1, 1, NA, NaN))
  expect_identical(na, S(NA, NA, NA, NA))
})

test_that("ranges are read with their ends in order", {
  f <- cpp("as_spanset_range_cpp")
  expect_identical(
    f(c(5, 3, NaN, 3, Inf, 10), c(3, 3, 3, NA, -Inf, 5)),
    S(c(3, 5), c(3, 3), NA, NA, c(-Inf, Inf), c(5, 10))
  )
})

test_that("points become instants", {
  f <- cpp("as_spanset_point_cpp")
  rec <- f(c(7, NaN, NA, -Inf))
  expect_identical(rec, S(c(7, 7), NA, NA, c(-Inf, -Inf)))
})

test_that("zero-length input gives a zero-length record", {
  empty <- list(size = integer(), starts = list(), ends = list())
  expect_identical(cpp("as_spanset_intvl_cpp")(numeric(), numeric()), empty)
  expect_identical(cpp("as_spanset_range_cpp")(numeric(), numeric()), empty)
  expect_identical(cpp("as_spanset_point_cpp")(numeric()), empty)
})

test_that("time arguments accept R's numeric coercions and leave the caller's object alone", {
  f <- cpp("as_spanset_intvl_cpp")
  expect_identical(f(1L, 2L), S(c(1, 3)))
  expect_identical(f(TRUE, 1), S(c(1, 2)))
  expect_identical(f(NA, 1), S(NA))

  x <- c(1, 2)
  attr(x, "keep") <- "me"
  before <- x
  f(x, c(1, 1))
  cpp("as_spanset_point_cpp")(x)
  expect_identical(x, before)
  expect_null(oldClass(x))

  expect_error(f("1", 1), "Not compatible with requested type: [type=character; target=double].",
               fixed = TRUE)
  expect_error(f(list(1), 1), "Not compatible with requested type: [type=list; target=double].",
               fixed = TRUE)
})

test_that("a second vector shorter than the first is an error, not an overread", {
  long <- as.double(1:20)
  expect_error(cpp("as_spanset_intvl_cpp")(long, long[1:17]),
               "`span` has 17 values but `start` has 20.", fixed = TRUE)
  expect_error(cpp("as_spanset_range_cpp")(long, numeric()),
               "`end` has 0 values but `start` has 20.", fixed = TRUE)
  # Longer is harmless: only the first n are read.
  expect_identical(cpp("as_spanset_range_cpp")(1, c(2, 3)), S(c(1, 2)))
})
