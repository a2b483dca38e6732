# Each case: input, na_rm (NA meaning both values), expected element.
check_cases <- function(f, cases) {
  for (cs in cases) {
    for (na_rm in if (is.na(cs[[2]])) c(FALSE, TRUE) else cs[[2]]) {
      res <- f(cs[[1]], na_rm)
      expect_well_formed(res)
      expect_identical(unS(res), list(cs[[3]]),
                       info = paste(deparse(cs[[1]]), collapse = " "), label = "squash")
    }
  }
}

test_that("span-set squash follows the NA, hole and merge rules", {
  f <- function(x, na_rm) with_rec(cpp("spanset_squash_cpp"), x, na_rm)
  check_cases(f, list(
    list(S(), NA, numeric(0)),
    list(S(NA), NA, NA),
    list(S(NA, NA), TRUE, NA),
    list(S(NA, c(1, 2)), FALSE, NA),
    list(S(NA, c(1, 2)), TRUE, c(1, 2)),
    list(S(c(1, 2), NA), FALSE, NA),
    list(S(numeric(0), numeric(0)), NA, numeric(0)),
    list(S(numeric(0), NA), FALSE, NA),
    list(S(numeric(0), NA), TRUE, numeric(0)),
    list(S(c(1, 2), c(2, 3)), NA, c(1, 3)),
    list(S(c(1, 5), c(2, 3)), NA, c(1, 5)),
    list(S(c(3, 4), c(1, 2)), NA, c(1, 2, 3, 4)),
    list(S(c(1, 3), c(1, 2)), NA, c(1, 3)),
    list(S(c(5, 5), c(1, 5)), NA, c(1, 5)),
    list(S(c(5, 5), c(6, 7)), NA, c(5, 5, 6, 7)),
    list(S(c(5, 5), c(5, 5)), NA, c(5, 5)),
    list(S(c(1, 2, 1, 2), c(1, 2)), NA, c(1, 2)),
    list(S(c(1, 2, 4, 5), numeric(0), c(2, 4)), NA, c(1, 5)),
    list(S(c(-Inf, 0), c(0, 5, 10, Inf), c(7, 8)), NA, c(-Inf, 5, 7, 8, 10, Inf)),
    list(S(c(-Inf, -Inf), c(Inf, Inf)), NA, c(-Inf, -Inf, Inf, Inf))
  ))
})

test_that("interval squash normalises each interval before merging", {
  f <- function(x, na_rm) cpp("intvl_squash_cpp")(x$start, x$second, na_rm)
  check_cases(f, list(
    list(pairs_of(), NA, numeric(0)),
    list(pairs_of(NA, 1), NA, NA),
    list(pairs_of(1, NA), NA, NA),
    list(pairs_of(NA, 1, 1, 1), FALSE, NA),
    list(pairs_of(NA, 1, 1, 1), TRUE, c(1, 2)),
    list(pairs_of(1, 1, NA, 1, 3, NA), TRUE, c(1, 2)),
    list(pairs_of(10, -4), NA, c(6, 10)),
    list(pairs_of(10, -4, 1, 5), NA, c(1, 10)),
    list(pairs_of(-Inf, Inf), NA, c(-Inf, Inf)),
    list(pairs_of(Inf, -Inf, 3, 1), NA, c(-Inf, Inf)),
    list(pairs_of(100, Inf, 0, 1), NA, c(0, 1, 100, Inf)),
    list(pairs_of(1, 1, 2, 1), NA, c(1, 3)),
    list(pairs_of(5, 0, 1, 4), NA, c(1, 5)),
    list(pairs_of(5, 0, 6, 1), NA, c(5, 5, 6, 7)),
    list(pairs_of(1, 1, 1, 1, 1, 1), NA, c(1, 2))
  ))
})

test_that("range squash reads reversed ranges as (min, max)", {
  f <- function(x, na_rm) cpp("range_squash_cpp")(x$start, x$second, na_rm)
  check_cases(f, list(
    list(pairs_of(), NA, numeric(0)),
    list(pairs_of(NA, NA), NA, NA),
    list(pairs_of(3, NA, 1, 2), FALSE, NA),
    list(pairs_of(3, NA, 1, 2), TRUE, c(1, 2)),
    list(pairs_of(10, 6), NA, c(6, 10)),
    list(pairs_of(Inf, -Inf), NA, c(-Inf, Inf)),
    list(pairs_of(3, 3, 3, 4, 9, 9), NA, c(3, 4, 9, 9)),
    list(pairs_of(4, 1, 2, 6, 8, 7), NA, c(1, 6, 7, 8))
  ))
})

test_that("squash equals the plain R reference on random inputs", {
  set.seed(20240501)
  kinds <- squash_kinds()
  # The large sizes take the radix path; the sorted one the already-ordered path.
  sizes <- c(0:12, sample(13:60, 10), 900, 3000)
  for (kind in names(kinds)) {
    k <- kinds[[kind]]
    for (n in sizes) {
      x <- k$gen(n)
      els <- k$els(x)
      for (na_rm in c(FALSE, TRUE)) {
        res <- k$whole(x, na_rm)
        expect_identical(unS(res), list(ref_squash(els, na_rm)), info = paste(kind, n, na_rm))
      }
    }
  }
  # Time stamps share their top bits, unlike the grid values; how many bits
  # depends on the stretch of time they cover.
  for (width in c(1e5, 1e8, -1e8)) {
    start <- 1.7e9 + runif(2000, 0, abs(width))
    if (width < 0) start <- sort(start)
    span <- rexp(2000, 1000 / abs(width))
    expect_identical(unS(cpp("intvl_squash_cpp")(start, span, FALSE)),
                     list(ref_squash(Map(ref_intvl, start, span), FALSE)))
  }
})

test_that("a missing value inside a non-NA span-set element is an error", {
  f <- cpp("spanset_squash_cpp")
  rec <- S(c(1, 2), c(3, 4, 5, 6))
  rec$ends[[2]][2] <- NaN
  expect_error(with_rec(f, rec, TRUE), "`ends[[2]]` holds NA or NaN at position 2", fixed = TRUE)
  rec <- S(c(1, 2))
  rec$starts[[1]][1] <- NA
  expect_error(with_rec(f, rec, TRUE), "`starts[[1]]` holds NA or NaN at position 1", fixed = TRUE)
})

test_that("malformed or mismatched input is refused, not read past", {
  f <- cpp("spanset_squash_cpp")
  rec <- S(c(1, 2), c(3, 4))
  rec$size[2] <- 3L
  expect_error(with_rec(f, rec, FALSE), "`starts[[2]]` has 1 value but `size[2]` is 3.",
               fixed = TRUE)
  rec$size[2] <- -1L
  expect_error(with_rec(f, rec, FALSE), "`size[2]` is -1", fixed = TRUE)
  expect_error(f(1L, list(), list(), FALSE), "`starts` has 0 elements")

  expect_error(cpp("intvl_squash_cpp")(c(1, 2), c(1, 1, 1), FALSE),
               "`span` has 3 values but `start` has 2; they must have the same length.",
               fixed = TRUE)
  expect_error(cpp("range_squash_cpp")(c(1, 2), 3, FALSE), "`end` has 1 value but `start` has 2")
})

test_that("inputs are left untouched", {
  start <- c(5, 1)
  span <- c(1, 1)
  before <- list(start, span)
  cpp("intvl_squash_cpp")(start, span, FALSE)
  cpp("intvl_squash_by_cpp")(start, span, list(1:2), FALSE)
  expect_identical(list(start, span), before)
  expect_null(attributes(start))
})
