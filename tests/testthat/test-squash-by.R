# Each case: input, groups, na_rm (NA meaning both values), expected elements.
check_by_cases <- function(f, cases) {
  for (cs in cases) {
    for (na_rm in if (is.na(cs[[3]])) c(FALSE, TRUE) else cs[[3]]) {
      res <- f(cs[[1]], cs[[2]], na_rm)
      expect_well_formed(res)
      expect_identical(unS(res), cs[[4]], label = "squash by group",
                       info = paste(deparse(cs[1:2]), collapse = " "))
    }
  }
}

test_that("span-set squash by group follows the NA, hole and merge rules", {
  f <- function(x, by, na_rm) with_rec(cpp("spanset_squash_by_cpp"), x, by, na_rm)
  x <- S(NA, c(1, 2), c(2, 3), c(5, 6), numeric(0), numeric(0), c(1, 2, 8, 9))
  check_by_cases(f, list(
    list(x, list(), NA, list()),
    list(S(), list(), NA, list()),
    list(x, list(integer(0)), NA, list(NA)),
    list(x, list(1L, c(1L, 1L)), NA, list(NA, NA)),
    list(x, list(c(1L, 2L)), FALSE, list(NA)),
    list(x, list(c(1L, 2L)), TRUE, list(c(1, 2))),
    list(x, list(c(5L, 6L)), NA, list(numeric(0))),
    list(x, list(c(5L, 1L)), FALSE, list(NA)),
    list(x, list(c(5L, 1L)), TRUE, list(numeric(0))),
    list(x, list(2:4, 4:2), NA, list(c(1, 3, 5, 6), c(1, 3, 5, 6))),
    list(x, list(c(2L, 7L), c(7L, 4L), 7L), NA,
         list(c(1, 2, 8, 9), c(1, 2, 5, 6, 8, 9), c(1, 2, 8, 9))),
    list(x, list(c(3L, 3L, 3L)), NA, list(c(2, 3))),
    list(x, list(c(3, 2)), NA, list(c(1, 3)))
  ))
})

test_that("interval and range squash by group normalise before merging", {
  fi <- function(x, by, na_rm) cpp("intvl_squash_by_cpp")(x$start, x$second, by, na_rm)
  fr <- function(x, by, na_rm) cpp("range_squash_by_cpp")(x$start, x$second, by, na_rm)
  xi <- pairs_of(10, -4, 1, 5, NA, 1, 7, NA, -Inf, Inf, 5, 0)
  check_by_cases(fi, list(
    list(xi, list(1L, 1:2, integer(0)), NA, list(c(6, 10), c(1, 10), NA)),
    list(xi, list(c(1L, 3L), c(3L, 4L)), FALSE, list(NA, NA)),
    list(xi, list(c(1L, 3L), c(3L, 4L)), TRUE, list(c(6, 10), NA)),
    list(xi, list(c(6L, 2L), c(2L, 6L)), NA, list(c(1, 6), c(1, 6))),
    list(xi, list(c(5L, 1L)), NA, list(c(-Inf, Inf)))
  ))
  xr <- pairs_of(10, 6, 3, 3, NA, 2, 1, 2, 2, 3)
  check_by_cases(fr, list(
    list(xr, list(1L, c(2L, 4L, 5L), c(3L, 4L)), FALSE, list(c(6, 10), c(1, 3), NA)),
    list(xr, list(c(3L, 4L), c(2L, 1L, 2L)), TRUE, list(c(1, 2), c(3, 3, 6, 10)))
  ))
})

test_that("squash by group equals the whole-vector squash of each group", {
  set.seed(20240502)
  kinds <- squash_kinds()
  for (kind in names(kinds)) {
    k <- kinds[[kind]]
    # 900 puts one group on the radix path.
    for (n in c(0:6, 10, 25, 900)) {
      x <- k$gen(n)
      groups <- list(list(seq_len(n)))
      if (n < 900) groups <- c(groups, list(as.list(seq_len(n))))
      if (n > 0) {
        groups <- c(groups, replicate(3, simplify = FALSE, lapply(
          seq_len(sample(0:8, 1)),
          function(g) sample(n, sample(0:min(n + 2, 40), 1), replace = TRUE)
        )))
      }
      for (by in groups) {
        for (na_rm in c(FALSE, TRUE)) {
          res <- k$by(x, by, na_rm)
          # An empty group is NA where an empty vector squashes to a hole.
          want <- lapply(by, function(p) {
            if (!length(p)) return(NA)
            unS(k$whole(k$sub(x, p), na_rm))[[1]]
          })
          expect_identical(unS(res), want, info = paste(kind, n, na_rm))
        }
      }
    }
  }
})

test_that("bad groups are refused with the group and position named", {
  f <- cpp("intvl_squash_by_cpp")
  st <- c(1, 2, 3, 4, 5)
  err <- function(by, msg) expect_error(f(st, st, by, TRUE), msg, fixed = TRUE)
  err(list(1:5, 7L), "`by[[2]]` holds position 7, but the input has 5 elements.")
  err(list(c(1, 6)), "`by[[1]]` holds position 6, but the input has 5 elements.")
  err(list(1L, 0L), "`by[[2]]` holds position 0, but positions start at 1.")
  err(list(-2L), "`by[[1]]` holds position -2, but positions start at 1.")
  err(list(2L, c(1L, NA)), "`by[[2]]` holds an NA position.")
  err(list(NaN), "`by[[1]]` holds an NA position.")
  err(list(2.5), "`by[[1]]` holds position 2.5, which is not a whole number.")
  err(list(1L, "1"), "`by[[2]]` must be an integer vector of positions, not of type character.")
  err(list(TRUE), "`by[[1]]` must be an integer vector of positions, not of type logical.")
  err(list(NULL), "`by[[1]]` must be an integer vector of positions, not of type NULL.")
  # A bad group late in the list stops the call even when earlier ones are fine
  # or stop at an NA element before reaching it.
  err(list(integer(0), 1:3, c(1L, 9L)), "`by[[3]]` holds position 9")
  expect_error(cpp("range_squash_by_cpp")(numeric(0), numeric(0), list(1L), TRUE),
               "`by[[1]]` holds position 1, but the input has 0 elements.", fixed = TRUE)
})

test_that("malformed inputs to squash by group are errors", {
  f <- cpp("spanset_squash_by_cpp")
  rec <- S(c(1, 2), c(3, 4))
  rec$starts[[2]] <- c(3, NaN)
  rec$ends[[2]] <- c(4, 5)
  rec$size[2] <- 2L
  expect_error(with_rec(f, rec, list(1L, 2L), TRUE), "`starts[[2]]` holds NA or NaN at position 2",
               fixed = TRUE)
  rec$starts[[2]] <- 3
  expect_error(with_rec(f, rec, list(2L), TRUE), "`starts[[2]]` has 1 value but `size[2]` is 2.",
               fixed = TRUE)
  expect_error(cpp("range_squash_by_cpp")(1, c(2, 3), list(1L), TRUE),
               "`end` has 2 values but `start` has 1; they must have the same length.",
               fixed = TRUE)
  expect_error(cpp("intvl_squash_by_cpp")(c(1, 2), 1, list(1L), TRUE),
               "`span` has 1 value but `start` has 2")
})

test_that("groups as runs of an order vector squash as the same positions list does", {
  set.seed(7)
  n <- 60
  s <- round(runif(n, 0, 100)); w <- round(runif(n, 0, 5))
  s[c(3, 17)] <- NA
  grp <- sample(c(letters[1:6], NA), n, replace = TRUE)
  o <- vctrs::vec_order(grp)
  runs <- vctrs::vec_unrep(grp[o])$times
  by <- unname(split(o, rep(seq_along(runs), runs)))
  for (na_rm in c(FALSE, TRUE)) {
    expect_identical(cpp("intvl_squash_runs_cpp")(s, w, o, runs, na_rm),
                     cpp("intvl_squash_by_cpp")(s, w, by, na_rm))
  }
  # An empty run is a group without elements, as an empty position vector is.
  expect_identical(cpp("range_squash_runs_cpp")(s, s + w, 1:3, c(2L, 0L, 1L), FALSE),
                   cpp("range_squash_by_cpp")(s, s + w, list(1:2, integer(), 3L), FALSE))
})

test_that("runs that would read outside the order vector or the input are refused", {
  f <- cpp("range_squash_runs_cpp")
  expect_error(f(1:3 + 0, 1:3 + 0, 1:3, c(2L, 2L), FALSE),
               "`runs` adds up to more than the 3 positions of `order`.", fixed = TRUE)
  expect_error(f(1:3 + 0, 1:3 + 0, 1:3, c(1L, NA), FALSE),
               "`runs[2]` is NA, but a run length must be at least 0.", fixed = TRUE)
  expect_error(f(1:3 + 0, 1:3 + 0, c(1L, 4L), 2L, FALSE),
               "`order[2]` is 4, but must be a position from 1 to 3.", fixed = TRUE)
  expect_error(f(1:3 + 0, 1:3 + 0, c(0L, 1L), 2L, FALSE),
               "`order[1]` is 0, but must be a position from 1 to 3.", fixed = TRUE)
})
