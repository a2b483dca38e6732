# The "starts" and "ends" kinds and the max_gap / min_overlap tolerances of the
# overlap joins, against every pair measured with the element-wise verbs and
# against IRanges on integer-valued data.

# Which pairs match, as an n x m logical matrix.
kinds_oracle <- function(needles, haystack, type, bounds, max_gap = 0, min_overlap = 0) {
  n <- length(needles)
  m <- length(haystack)
  i <- rep(seq_len(n), each = m)
  j <- rep(seq_len(m), times = n)
  a <- needles[i]
  b <- haystack[j]
  closed <- bounds == "[]"
  hit <- switch(type,
    any = if (max_gap > 0) {
      d <- span_distance(a, b)
      if (closed) d <= max_gap else d < max_gap
    } else {
      span_overlaps(a, b, bounds)
    },
    within = span_within(a, b, bounds),
    contains = span_within(b, a, bounds),
    equals = vctrs::vec_equal(a, b) & !is.na(vctrs::field(a, "size")),
    starts = span_start(a) == span_start(b) & span_overlaps(a, b, bounds),
    ends = span_end(a) == span_end(b) & span_overlaps(a, b, bounds)
  )
  if (min_overlap > 0) hit <- hit & span_length(span_intersect(a, b)) >= min_overlap
  matrix(hit %in% TRUE, nrow = n, ncol = m, byrow = TRUE)
}

oracle_rows <- function(hit, multiple) {
  w <- which(hit, arr.ind = TRUE)
  o <- order(w[, 1], w[, 2])
  nd <- w[o, 1]
  hs <- w[o, 2]
  if (multiple != "all") {
    one <- !duplicated(nd, fromLast = multiple == "last")
    nd <- nd[one]
    hs <- hs[one]
  }
  data.frame(needles = as.integer(nd), haystack = as.integer(hs))
}

rand_kinds <- function(n) {
  x <- do.call(SS, rand_els(n, max_spans = 2, grid = c(-Inf, 0:10, Inf)))
  span_union(x, x)
}

test_that("starts, ends and tolerances match every pair measured one by one", {
  cases <- rbind(
    data.frame(type = c("starts", "ends"), max_gap = 0, min_overlap = 0),
    data.frame(type = "any", max_gap = c(1, 2.5), min_overlap = 0),
    data.frame(type = c("any", "within", "contains", "equals", "starts", "ends"), max_gap = 0,
               min_overlap = c(1, 2, 1, 1, 2, 1))
  )
  set.seed(3206)
  for (round in 1:4) {
    x <- rand_kinds(sample(0:10, 1))
    y <- rand_kinds(sample(0:10, 1))
    na_x <- is.na(vctrs::field(x, "size"))
    for (k in seq_len(nrow(cases))) {
      a <- cases[k, ]
      for (bounds in c("[]", "()")) {
        label <- paste("round", round, a$type, a$max_gap, a$min_overlap, bounds)
        hit <- kinds_oracle(x, y, a$type, bounds, a$max_gap, a$min_overlap)
        join <- function(f, ...) f(x, y, a$type, bounds, ..., max_gap = a$max_gap, min_overlap = a$min_overlap)
        multiple <- c("all", "first", "last")[1 + round %% 3]
        expect_identical(join(span_locate_overlaps, no_match = "drop", multiple = multiple),
                         oracle_rows(hit, multiple), label = label)
        count <- rowSums(hit)
        count[na_x] <- NA
        expect_identical(join(span_count_overlaps), as.integer(count), label = label)
        expect_identical(join(span_detect_overlaps), count > 0, label = label)
        # self-joins count the other elements each one matches
        self <- kinds_oracle(x, x, a$type, bounds, a$max_gap, a$min_overlap)
        diag(self) <- FALSE
        own <- rowSums(self)
        own[na_x] <- NA
        expect_identical(span_count_overlaps(x, type = a$type, bounds = bounds, max_gap = a$max_gap,
                                             min_overlap = a$min_overlap),
                         as.integer(own), label = paste(label, "self"))
      }
    }
  }
  # elements of one span each: the sweep measures the shared time itself
  x <- rand_kinds(14)
  x <- x[!(span_size(x) %in% 2)]
  y <- rand_kinds(14)
  y <- y[!(span_size(y) %in% 2)]
  for (bounds in c("[]", "()")) {
    hit <- kinds_oracle(x, y, "any", bounds, min_overlap = 1.5)
    expect_identical(span_locate_overlaps(x, y, bounds = bounds, min_overlap = 1.5, no_match = "drop"),
                     oracle_rows(hit, "all"))
    self <- kinds_oracle(x, x, "any", bounds, min_overlap = 1.5)
    diag(self) <- FALSE
    expect_identical(span_locate_overlaps(x, bounds = bounds, min_overlap = 1.5, no_match = "drop"),
                     oracle_rows(self & upper.tri(self), "all"))
  }
  # keys narrow a tolerant join as they narrow a plain one
  x <- rand_kinds(12)
  kx <- rep(c("a", "b"), 6)
  got <- span_locate_overlaps(x, x[12:1], max_gap = 2, needles_by = kx, haystack_by = rev(kx),
                              no_match = "drop")
  hit <- kinds_oracle(x, x[12:1], "any", "[]", max_gap = 2) & outer(kx, rev(kx), "==")
  expect_identical(got, oracle_rows(hit, "all"))
})

test_that("starts, ends and tolerances agree with IRanges::findOverlaps()", {
  skip_if_not_installed("IRanges")
  find <- getExportedValue("IRanges", "findOverlaps")
  ranges <- getExportedValue("IRanges", "IRanges")
  set.seed(3207)
  mk <- function(n) {
    s <- sample(1:60, n, replace = TRUE)
    list(s = s, e = s + sample(0:8, n, replace = TRUE))
  }
  q <- mk(150)
  r <- mk(120)
  # IRanges' [s, e] covers the integers s..e: the span from s - 1 to e.
  as_spans <- function(v) spanset(.POSIXct(v$s - 1, "UTC"), .POSIXct(v$e, "UTC"))
  x <- as_spans(q)
  y <- as_spans(r)
  theirs <- function(...) {
    h <- as.data.frame(find(ranges(q$s, q$e), ranges(r$s, r$e), ...))
    o <- order(h$queryHits, h$subjectHits)
    data.frame(needles = h$queryHits[o], haystack = h$subjectHits[o])
  }
  ours <- function(...) span_locate_overlaps(x, y, ..., no_match = "drop")
  expect_identical(ours(bounds = "()"), theirs())
  for (type in c("starts", "ends")) {
    ir <- substr(type, 1, nchar(type) - 1)
    expect_identical(ours(type = type), theirs(type = ir), label = type)
    expect_identical(ours(type = type, bounds = "()"), theirs(type = ir), label = type)
    expect_identical(ours(type = type, min_overlap = 4), theirs(type = ir, minoverlap = 4L), label = type)
  }
  for (g in c(0L, 1L, 3L)) {
    expect_identical(ours(max_gap = g), theirs(maxgap = g), label = paste("max_gap", g))
  }
  for (m in c(1L, 3L, 6L)) {
    expect_identical(ours(min_overlap = m), theirs(minoverlap = m), label = paste("min_overlap", m))
    expect_identical(ours(type = "within", min_overlap = m), theirs(type = "within", minoverlap = m))
  }
})

test_that("tolerances are checked and refused where they make no sense", {
  x <- SS(c(0, 1), c(2, 3))
  expect_error(span_locate_overlaps(x, x, type = "within", max_gap = 1),
               '`max_gap` only applies to `type = "any"`, not "within"', class = "chronoset_error_arg")
  expect_error(span_count_overlaps(x, x, max_gap = 1, min_overlap = 1),
               "`max_gap` and `min_overlap` cannot both be above 0")
  expect_error(span_detect_overlaps(x, x, min_overlap = -1),
               "`min_overlap` must be a single length of time of at least 0, not -1.")
  expect_error(span_detect_overlaps(x, x, max_gap = "a"), "`max_gap` must be a number of seconds")
  err <- tryCatch(span_count_overlaps(x, max_gap = c(1, 2)), error = identity)
  expect_match(conditionMessage(err), "`max_gap` must be a single length of time of at least 0, not of size 2.",
               fixed = TRUE)
  expect_identical(deparse(conditionCall(err)[[1]]), "span_count_overlaps")
  # durations in any unit the readers take
  expect_identical(span_count_overlaps(x, x, max_gap = as.difftime(1, units = "mins")), c(2L, 2L))
})
