# span_identify() against a union-find over every pair of elements: two
# elements join when their distance is at most `gap`.

ref_identify <- function(x, gap, by = NULL) {
  n <- length(x)
  # a missing key is a group of its own, last, as in span_squash_by()
  keys <- if (is.null(by)) NA else c(sort(unique(by[!is.na(by)]), method = "radix"), if (anyNA(by)) NA)
  groups <- if (is.null(by)) list(seq_len(n)) else lapply(keys, function(k) which(by %in% k))
  out <- rep(NA_integer_, n)
  next_id <- 0L
  for (rows in groups) {
    rows <- rows[!is.na(x[rows]) & span_size(x[rows]) > 0]
    if (!length(rows)) next
    parent <- seq_along(rows)
    root <- function(i) { while (parent[i] != i) i <- parent[i]; i }
    for (a in seq_along(rows)) for (b in seq_along(rows)) {
      if (a < b && span_distance(x[rows[a]], x[rows[b]]) <= gap) {
        ra <- root(a); rb <- root(b)
        if (ra != rb) parent[max(ra, rb)] <- min(ra, rb)
      }
    }
    r <- vapply(seq_along(rows), root, 1L)
    # numbered by the earliest start of each set
    first <- tapply(as.double(span_start(x[rows])), r, min)
    ids <- rank(first, ties.method = "first")
    out[rows] <- next_id + as.integer(ids[as.character(r)])
    next_id <- next_id + length(first)
  }
  out
}

test_that("span_identify() finds the pieces a union-find over all pairs finds", {
  set.seed(3204)
  for (round in 1:30) {
    n <- sample(0:14, 1)
    x <- do.call(SS, rand_els(n, max_spans = 3, grid = c(-Inf, seq(0, 24, by = 2), Inf)))
    x <- span_union(x, x)
    gap <- sample(c(0, 1, 3, Inf), 1)
    by <- sample(c("b", "a", NA), n, replace = TRUE)
    expect_identical(span_identify(x, gap), ref_identify(x, gap), label = paste("round", round))
    expect_identical(span_identify(x, gap, by = by), ref_identify(x, gap, by),
                     label = paste("round", round, "by"))
  }
})

test_that("span_identify() agrees with span_squash() and takes every operand kind", {
  t <- function(s) .POSIXct(s, "UTC")
  # one span per element: as many ids as squashed spans, each span its piece
  x <- spanset(t(c(30, 0, 12, 50, 5, 14)), t(c(40, 10, 13, 60, 6, 20)))
  expect_identical(span_identify(x, gap = 1), c(3L, 1L, 2L, 4L, 1L, 2L))
  expect_identical(span_identify(x, gap = as.difftime(5, units = "secs")), c(2L, 1L, 1L, 3L, 1L, 1L))
  expect_identical(length(unique(span_identify(x))), span_size(span_squash(x)))
  # an element of two spans joins the pieces it touches, even far apart;
  # empty and NA elements get NA
  ends <- spanset(t(c(10, 48)), t(c(12, 50)))
  y <- c(x[2], x[4], span_union(ends[1], ends[2]), spanset(t(20), t(30)),
         spanset(t(NA_real_), t(NA_real_)), span_intersect(x[1], x[2]))
  expect_identical(span_identify(y), c(1L, 1L, 1L, 2L, NA, NA))
  # points and intervals, and `by` as position groups and as a data frame
  pts <- t(c(0, 100, 1700, 9000, NA))
  expect_identical(span_identify(pts, gap = 1800), c(1L, 1L, 1L, 2L, NA))
  expect_identical(span_identify(pts, gap = 1800, by = list(c(4, 1), 3)), c(1L, NA, 3L, 2L, NA))
  expect_identical(span_identify(pts, 1800, by = data.frame(u = c(2, 1, 2, 1, 1))), c(3L, 1L, 3L, 2L, NA))
  expect_identical(span_identify(t(numeric())), integer())
})

test_that("span_identify() checks its arguments", {
  x <- SS(c(0, 1), c(2, 3))
  expect_error(span_identify(x, gap = -1), "`gap` must be a single length of time of at least 0",
               class = "chronoset_error_arg")
  expect_error(span_identify(x, by = 1:3), "`by` must have the size of `x` \\(2\\)")
  expect_error(span_identify(1:2), class = "chronoset_error_arg")
  err <- tryCatch(span_identify(x, by = list(1, 1)), error = identity)
  expect_identical(deparse(conditionCall(err)[[1]]), "span_identify")
})

test_that("span_identify() groups as ivs::iv_identify_group() does", {
  skip_if_not_installed("ivs")
  set.seed(3205)
  # ivs intervals leave out their end, so two that touch stay apart there
  # while closed spans join: even starts and odd ends never touch
  s <- 2 * sample(0:1000, 300, replace = TRUE)
  e <- s + 2 * sample(0:3, 300, replace = TRUE) + 1
  ours <- span_identify(spanset(.POSIXct(s, "UTC"), .POSIXct(e, "UTC")))
  theirs <- ivs::iv_identify_group(ivs::iv(s, e))
  # the same partition of the rows
  expect_identical(match(ours, ours), vctrs::vec_match(theirs, theirs))
})
