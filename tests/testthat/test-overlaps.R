# Overlap joins against the cross product of the element-wise verbs, and the
# pieces and coverage of a vector against counts taken moment by moment.

# Which pairs match, as an n x m logical matrix with no NA: the element-wise
# verb for every pair (missing elements match nothing).
join_oracle <- function(needles, haystack, type, bounds) {
  n <- length(needles)
  m <- length(haystack)
  i <- rep(seq_len(n), each = m)
  j <- rep(seq_len(m), times = n)
  a <- needles[i]
  b <- haystack[j]
  hit <- switch(type,
    any = span_overlaps(a, b, bounds),
    within = span_within(a, b, bounds),
    contains = span_within(b, a, bounds),
    equals = vctrs::vec_equal(a, b) & !is.na(vctrs::field(a, "size"))
  )
  matrix(hit %in% TRUE, nrow = n, ncol = m, byrow = TRUE)
}

# What span_locate_overlaps() must return for a match matrix.
expected_rows <- function(hit, multiple, keep) {
  w <- which(hit, arr.ind = TRUE)
  o <- order(w[, 1], w[, 2])
  nd <- w[o, 1]
  hs <- w[o, 2]
  if (multiple != "all") {
    one <- !duplicated(nd, fromLast = multiple == "last")
    nd <- nd[one]
    hs <- hs[one]
  }
  if (keep) {
    miss <- setdiff(seq_len(nrow(hit)), nd)
    o <- order(c(nd, miss))
    nd <- c(nd, miss)[o]
    hs <- c(hs, rep(NA, length(miss)))[o]
  }
  data.frame(needles = as.integer(nd), haystack = as.integer(hs))
}

# Normalised span sets as the package makes them: overlapping and touching
# spans of an element joined.
normalised <- function(x) span_union(x, x)

# Every join verb and option against the oracle; one comparison per type and
# bounds, since expectations cost far more than the joins.
expect_join_matches <- function(needles, haystack, label) {
  na_needle <- is.na(vctrs::field(as_spanset(needles), "size"))
  for (type in c("any", "within", "contains", "equals")) {
    for (bounds in c("[]", "()")) {
      hit <- join_oracle(as_spanset(needles), as_spanset(haystack), type, bounds)
      got <- want <- list()
      for (multiple in c("all", "first", "last")) {
        for (keep in c(TRUE, FALSE)) {
          case <- paste(multiple, keep)
          got[[case]] <- span_locate_overlaps(needles, haystack, type, bounds,
                                              no_match = if (keep) NA else "drop", multiple = multiple)
          want[[case]] <- expected_rows(hit, multiple, keep)
        }
      }
      # "any" may give any one of the matches
      one <- span_locate_overlaps(needles, haystack, type, bounds, multiple = "any")
      got$any <- list(one$needles, is.na(one$haystack),
                      all(hit[cbind(one$needles, one$haystack)[!is.na(one$haystack), , drop = FALSE]]))
      want$any <- list(seq_along(na_needle), rowSums(hit) == 0, TRUE)
      count <- as.integer(rowSums(hit))
      count[na_needle] <- NA
      got$count <- span_count_overlaps(needles, haystack, type, bounds)
      want$count <- count
      got$detect <- span_detect_overlaps(needles, haystack, type, bounds)
      want$detect <- count > 0
      expect_identical(got, want, label = paste(label, type, bounds))
    }
  }
}

test_that("joins match the element-wise verbs on every pair", {
  set.seed(20241216)
  for (round in 1:30) {
    n <- sample(0:25, 1)
    m <- sample(0:25, 1)
    x <- do.call(SS, rand_els(n))
    y <- do.call(SS, rand_els(m))
    # Raw elements may hold touching or repeated spans; normalised ones, as
    # the verbs make them, may not.
    expect_join_matches(normalised(x), normalised(y), paste("round", round))
    expect_join_matches(x, y, paste("raw round", round))
  }
})

test_that("points and intervals join as instants and single spans", {
  skip_if_not_installed("lubridate")
  set.seed(11)
  pts <- .POSIXct(sample(c(NA, -Inf, 0:8, Inf), 20, replace = TRUE), "UTC")
  st <- .POSIXct(sample(c(NA, 0:8), 15, replace = TRUE), "UTC")
  iv <- lubridate::interval(st, st + sample(-3:3, 15, replace = TRUE))
  expect_join_matches(pts, iv, "points in intervals")
  expect_join_matches(iv, pts, "intervals over points")
})

test_that("hand-worked joins", {
  # needles: a meeting, an instant at its end, a two-span element, NA, empty
  needles <- SS(c(10, 20), c(20, 20), c(0, 5, 30, 40), NA, numeric(0))
  # haystack: touching at 20, a wide span, an instant inside, an empty one
  haystack <- SS(c(20, 30), c(0, 100), c(15, 15), numeric(0))
  cases <- list(
    list("any", "[]", c(1, 1, 1, 2, 2, 3, 3, 4, 5), c(1, 2, 3, 1, 2, 1, 2, NA, NA)),
    list("any", "()", c(1, 2, 3, 4, 5), c(2, NA, 2, NA, NA)),
    list("within", "[]", c(1, 2, 2, 3, 4, 5), c(2, 1, 2, 2, NA, NA)),
    list("within", "()", c(1, 2, 3, 4, 5), c(2, 2, 2, NA, NA)),
    list("contains", "[]", c(1, 2, 3, 4, 5), c(3, NA, NA, NA, NA)),
    list("contains", "()", c(1, 2, 3, 4, 5), c(3, NA, NA, NA, NA)),
    list("equals", "[]", c(1, 2, 3, 4, 5), c(NA, NA, NA, NA, 4))
  )
  for (case in cases) {
    got <- span_locate_overlaps(needles, haystack, type = case[[1]], bounds = case[[2]])
    expect_identical(got, data.frame(needles = as.integer(case[[3]]), haystack = as.integer(case[[4]])),
                     label = paste(case[[1]], case[[2]]))
  }
  expect_identical(span_count_overlaps(needles, haystack), c(3L, 2L, 2L, NA, 0L))
  expect_identical(span_detect_overlaps(needles, haystack, "contains"), c(TRUE, FALSE, FALSE, NA, FALSE))
  expect_identical(span_locate_overlaps(needles, haystack, multiple = "last", no_match = "drop"),
                   data.frame(needles = 1:3, haystack = c(3L, 2L, 2L)))
})

# Counts at every span end and between neighbouring ends, by the element-wise
# verbs; then the pieces by the rule the docs give.
pieces_oracle <- function(x, merge) {
  rec <- rec_of(x)$starts
  b <- sort(unique(c(unlist(rec_of(x)$starts), unlist(rec_of(x)$ends))))
  if (!length(b)) return(list(start = double(), end = double(), count = integer()))
  depth <- function(t) sum(span_overlaps(x, spanset(.POSIXct(t, "UTC"), .POSIXct(t, "UTC"))), na.rm = TRUE)
  inside <- function(lo, hi) {
    if (is.finite(lo) && is.finite(hi)) return((lo + hi) / 2)
    if (is.finite(lo)) return(lo + 1)
    if (is.finite(hi)) return(hi - 1)
    0
  }
  at_point <- vapply(b, depth, numeric(1))
  k <- length(b)
  between <- if (k > 1) vapply(seq_len(k - 1), function(i) depth(inside(b[i], b[i + 1])), numeric(1)) else numeric()
  left <- c(0, between)
  right <- c(between, 0)
  s <- e <- c <- numeric()
  for (i in seq_len(k)) {
    if (at_point[i] > left[i] && at_point[i] > right[i]) {
      s <- c(s, b[i]); e <- c(e, b[i]); c <- c(c, at_point[i])
    }
    if (i < k && right[i] > 0) {
      if (merge && length(s) && e[length(e)] == b[i] && s[length(s)] < e[length(e)] &&
          c[length(c)] == right[i]) {
        e[length(e)] <- b[i + 1]
      } else {
        s <- c(s, b[i]); e <- c(e, b[i + 1]); c <- c(c, right[i])
      }
    }
  }
  list(start = s, end = e, count = as.integer(c))
}

test_that("splits and coverage match counts taken moment by moment", {
  set.seed(5)
  for (round in 1:40) {
    x <- normalised(do.call(SS, rand_els(sample(0:12, 1))))
    splits <- pieces_oracle(x, merge = FALSE)
    got <- span_splits(x)
    expect_identical(vctrs::field(got, "size"), rep(1L, length(splits$start)))
    expect_identical(as.double(unlist(rec_of(got)$starts)), as.double(splits$start))
    expect_identical(as.double(unlist(rec_of(got)$ends)), as.double(splits$end))
    cover <- pieces_oracle(x, merge = TRUE)
    got <- span_coverage(x)
    expect_identical(unclass(got$start), as.double(cover$start), ignore_attr = TRUE)
    expect_identical(unclass(got$end), as.double(cover$end), ignore_attr = TRUE)
    expect_identical(got$count, cover$count)
  }
})

test_that("hand-worked splits and coverage", {
  # two shifts handing over at 12, a third across both, an instant at 20
  x <- SS(c(8, 12), c(12, 16), c(10, 14), c(20, 20), NA, numeric(0), tzone = "Europe/Berlin")
  expect_identical(
    unS(rec_of(span_splits(x))),
    list(c(8, 10), c(10, 12), c(12, 12), c(12, 14), c(14, 16), c(20, 20))
  )
  expect_identical(attr(span_splits(x), "tzone"), "Europe/Berlin")
  cov <- span_coverage(x)
  expect_identical(as.double(cov$start), c(8, 10, 12, 12, 14, 20))
  expect_identical(as.double(cov$end), c(10, 12, 12, 14, 16, 20))
  expect_identical(cov$count, c(1L, 2L, 3L, 2L, 1L, 1L))
  expect_identical(attr(cov$start, "tzone"), "Europe/Berlin")
  expect_s3_class(cov$end, "POSIXct")
  expect_identical(nrow(span_coverage(SS(NA, numeric(0)))), 0L)
  expect_identical(span_coverage(SS(c(-Inf, Inf), c(0, 1)))$count, c(1L, 2L, 1L))
})

test_that("join arguments are checked", {
  x <- SS(c(1, 2))
  expect_refusal(
    span_locate_overlaps(x, x, type = "overlaps"),
    '`type` must be one of "any", "within", "contains", "equals", "starts" or "ends", not "overlaps".'
  )
  expect_refusal(
    span_locate_overlaps(x, x, bounds = "[)"),
    '`bounds` must be one of "[]" or "()", not "[)".'
  )
  expect_refusal(
    span_locate_overlaps(x, x, no_match = "error"),
    '`no_match` must be NA or "drop", not "error".'
  )
  expect_refusal(
    span_locate_overlaps(x, x, no_match = FALSE),
    '`no_match` must be NA or "drop", not a logical vector.'
  )
  expect_refusal(
    span_locate_overlaps(x, x, multiple = NA_character_),
    '`multiple` must be one of "all", "first", "last" or "any", not NA.'
  )
  expect_refusal(
    span_count_overlaps("x", x),
    '`needles` must be a span set, an interval vector (lubridate or ivs) or a date-time vector (POSIXct, POSIXlt or Date), not a character vector. Convert numbers and strings with `as.POSIXct()`.'
  )
  expect_refusal(
    span_detect_overlaps(x, list(), type = c("any", "within")),
    '`type` must be one of "any", "within", "contains", "equals", "starts" or "ends", not a character vector of length 2.'
  )
  expect_refusal(
    span_splits(1:3),
    '`x` must be a span set, an interval vector (lubridate or ivs) or a date-time vector (POSIXct, POSIXlt or Date), not an integer vector. Convert numbers and strings with `as.POSIXct()`.'
  )
  expect_refusal(
    span_coverage(x = NULL),
    '`x` must be a span set, an interval vector (lubridate or ivs) or a date-time vector (POSIXct, POSIXlt or Date), not NULL.'
  )
})
