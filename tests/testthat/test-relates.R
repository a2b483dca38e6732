# Allen's relations and the position tests, element-wise and as joins,
# against a plain reading of the definitions on the hulls, and against ivs
# and IRanges where they are installed.

allen <- c("precedes", "preceded_by", "meets", "met_by", "overlaps", "overlapped_by",
           "starts", "started_by", "during", "contains", "finishes", "finished_by", "equals")

# The definitions, on hulls [a, b] and [c, d].
hull_rel <- function(a, b, c, d, type) {
  switch(type,
    precedes = b < c, preceded_by = d < a,
    meets = b == c & a < b & c < d, met_by = d == a & c < d & a < b,
    overlaps = a < c & c < b & b < d, overlapped_by = c < a & a < d & d < b,
    starts = a == c & b < d, started_by = a == c & d < b,
    during = c < a & b < d, contains = a < c & d < b,
    finishes = b == d & c < a, finished_by = b == d & a < c,
    equals = a == c & b == d,
    strictly_before = b < c, strictly_after = d < a,
    not_extend_right = b <= d, not_extend_left = a >= c,
    adjacent = (b == c & a < b & c < d) | (d == a & c < d & a < b)
  )
}

# Small whole-second spans so that ends tie and touch often; instants,
# elements of several spans, open ends, NA and empty elements among them.
random_relate_sets <- function(n, multi = TRUE) {
  els <- lapply(seq_len(n), function(i) {
    u <- runif(1)
    if (u < 0.04) return(NA)
    if (u < 0.08) return(numeric(0))
    k <- if (multi && u > 0.85) 2L else 1L
    v <- sort(sample(0:25, 2 * k, replace = TRUE))
    if (runif(1) < 0.03) v[1] <- -Inf
    if (runif(1) < 0.03) v[2 * k] <- Inf
    v
  })
  x <- do.call(SS, els)
  span_union(x, x)
}

hull_of <- function(x) {
  r <- rec_of(x)
  a <- vapply(seq_along(r$size), function(i) if (is.na(r$size[i]) || r$size[i] == 0) NA_real_ else r$starts[[i]][1], 0)
  b <- vapply(seq_along(r$size), function(i) if (is.na(r$size[i]) || r$size[i] == 0) NA_real_ else r$ends[[i]][r$size[i]], 0)
  list(a = a, b = b, na = is.na(r$size), empty = r$size %in% 0L)
}

ref_test <- function(x, y, type) {
  n <- max(length(x), length(y))
  hx <- hull_of(x)
  hy <- hull_of(y)
  i <- rep_len(seq_along(x), n)
  j <- rep_len(seq_along(y), n)
  out <- hull_rel(hx$a[i], hx$b[i], hy$a[j], hy$b[j], type)
  out[hx$empty[i] | hy$empty[j]] <- FALSE
  out[hx$na[i] | hy$na[j]] <- NA
  out
}

# Every matching pair, by brute force: (needle, haystack), ordered.
ref_pairs <- function(x, y, type, self = FALSE, kx = NULL, ky = NULL) {
  hx <- hull_of(x)
  hy <- hull_of(y)
  g <- expand.grid(i = seq_along(x), j = seq_along(y))
  hit <- hull_rel(hx$a[g$i], hx$b[g$i], hy$a[g$j], hy$b[g$j], type)
  hit[is.na(hit)] <- FALSE
  if (self) hit <- hit & g$i != g$j
  if (!is.null(kx)) hit <- hit & kx[g$i] == ky[g$j]
  g <- g[hit, ]
  g <- g[order(g$i, g$j), ]
  data.frame(needles = as.integer(g$i), haystack = as.integer(g$j))
}

frame <- function(d) {
  rownames(d) <- NULL
  d
}

test_that("every pair of non-empty elements stands in exactly one relation, the one its hulls give", {
  set.seed(40)
  x <- random_relate_sets(400)
  y <- random_relate_sets(400)
  m <- vapply(allen, function(t) span_relates(x, y, t), logical(400))
  both <- !is.na(m[, 1]) & rec_of(x)$size > 0 & rec_of(y)$size > 0
  expect_true(all(rowSums(m[both, ]) == 1))
  expect_true(all(rowSums(m[!is.na(m[, 1]) & !both, ]) == 0))
  for (t in c(allen, "strictly_before", "strictly_after", "not_extend_right", "not_extend_left", "adjacent")) {
    got <- switch(t,
      strictly_before = span_strictly_before(x, y), strictly_after = span_strictly_after(x, y),
      not_extend_right = span_not_extend_right(x, y), not_extend_left = span_not_extend_left(x, y),
      adjacent = span_adjacent(x, y), span_relates(x, y, t))
    expect_identical(got, ref_test(x, y, t), label = t)
  }
  # recycling a size-1 operand, either side
  expect_identical(span_relates(x[3], y, "during"), ref_test(x[3], y, "during"))
  expect_identical(span_adjacent(x, y[5]), ref_test(x, y[5], "adjacent"))
})

test_that("hand-worked relations: shared instants meet, instants on an end start or finish", {
  t <- function(s, e) spanset(.POSIXct(s, "UTC"), .POSIXct(e, "UTC"))
  cases <- list(
    list(t(1, 3), t(3, 5), "meets"), list(t(1, 3), t(4, 5), "precedes"),
    list(t(3, 3), t(3, 5), "starts"), list(t(5, 5), t(3, 5), "finishes"),
    list(t(3, 3), t(3, 3), "equals"), list(t(4, 4), t(3, 5), "during"),
    list(t(1, 5), t(5, 5), "finished_by"), list(t(-Inf, 2), t(-Inf, 3), "starts"),
    # several spans: the hull, gaps and all
    list(SS(c(1, 2, 8, 9)), t(3, 4), "contains"), list(SS(c(1, 2, 4, 6)), t(6, 8), "meets")
  )
  for (cs in cases) {
    got <- allen[vapply(allen, function(k) span_relates(cs[[1]], cs[[2]], k), logical(1))]
    expect_identical(got, cs[[3]])
  }
  # points take part as instants
  expect_identical(span_relates(.POSIXct(c(3, 4), "UTC"), t(3, 5), "starts"), c(TRUE, FALSE))
  expect_identical(span_strictly_before(.POSIXct(2, "UTC"), t(3, 5)), TRUE)
  expect_identical(span_adjacent(t(3, 3), t(3, 5)), FALSE)
})

test_that("the joins find exactly the pairs the element-wise test finds, with keys and in self-joins", {
  set.seed(41)
  x <- random_relate_sets(150)
  y <- random_relate_sets(120)
  kx <- sample(1:3, length(x), replace = TRUE)
  ky <- sample(1:3, length(y), replace = TRUE)
  nx <- rec_of(x)$size
  for (t in allen) {
    ref <- ref_pairs(x, y, t)
    expect_identical(span_locate_relates(x, y, t, no_match = "drop"), ref, label = t)
    counts <- tabulate(ref$needles, length(x))
    counts[is.na(nx)] <- NA
    expect_identical(span_count_relates(x, y, t), counts, label = t)
    expect_identical(span_detect_relates(x, y, t), counts > 0, label = t)
    # one row per needle, unmatched ones as NA
    for (mult in c("first", "last")) {
      pick <- if (mult == "first") min else max
      want <- vapply(seq_along(x), function(i) {
        h <- ref$haystack[ref$needles == i]
        if (length(h)) pick(h) else NA_integer_
      }, 1L)
      expect_identical(span_locate_relates(x, y, t, multiple = mult),
                       data.frame(needles = seq_along(x), haystack = want), label = paste(t, mult))
    }
    anyone <- span_locate_relates(x, y, t, multiple = "any", no_match = "drop")
    expect_true(all(paste(anyone$needles, anyone$haystack) %in% paste(ref$needles, ref$haystack)))
    expect_identical(anyone$needles, unique(ref$needles))
    # keyed: only equal keys pair
    expect_identical(span_locate_relates(x, y, t, no_match = "drop", needles_by = kx, haystack_by = ky),
                     frame(ref[kx[ref$needles] == ky[ref$haystack], ]), label = paste(t, "keyed"))
    # self-joins: never an element with itself; an equals pair listed once
    self <- ref_pairs(x, x, t, self = TRUE)
    listed <- if (t == "equals") frame(self[self$needles < self$haystack, ]) else self
    expect_identical(span_locate_relates(x, type = t, no_match = "drop"), listed, label = paste(t, "self"))
    sc <- tabulate(self$needles, length(x))
    sc[is.na(nx)] <- NA
    expect_identical(span_count_relates(x, type = t), sc, label = paste(t, "self count"))
    ks <- ref_pairs(x, x, t, self = TRUE, kx = kx, ky = kx)
    kc <- tabulate(ks$needles, length(x))
    kc[is.na(nx)] <- NA
    expect_identical(span_count_relates(x, type = t, needles_by = kx), kc, label = paste(t, "self keyed"))
  }
  # an unmatched needle keeps one NA row by default
  got <- span_locate_relates(x, y, "equals")
  expect_identical(nrow(got), nrow(ref_pairs(x, y, "equals")) + sum(span_count_relates(x, y, "equals") %in% c(0L, NA)))
})

test_that("long runs of ties and everything before or after stay exact", {
  # many elements sharing both ends, and a fringe where every needle precedes
  # every haystack element
  x <- spanset(.POSIXct(c(rep(0, 300), 1:300), "UTC"), .POSIXct(c(rep(10, 300), 2:301), "UTC"))
  y <- spanset(.POSIXct(c(rep(0, 200), 250:549), "UTC"), .POSIXct(c(rep(10, 200), 260:559), "UTC"))
  for (t in c("equals", "starts", "finishes", "precedes", "preceded_by", "during", "overlaps")) {
    expect_identical(span_locate_relates(x, y, t, no_match = "drop"), ref_pairs(x, y, t), label = t)
  }
})

test_that("relations agree with ivs' on random one-span data with ties and touching ends", {
  skip_if_not_installed("ivs")
  set.seed(42)
  n <- 3000
  s <- sample(0:400, n, replace = TRUE)
  e <- s + sample(1:15, n, replace = TRUE)
  s2 <- sample(0:400, n, replace = TRUE)
  e2 <- s2 + sample(1:15, n, replace = TRUE)
  x <- spanset(.POSIXct(s, "UTC"), .POSIXct(e, "UTC"))
  y <- spanset(.POSIXct(s2, "UTC"), .POSIXct(e2, "UTC"))
  # the same starts and ends as half-open intervals: the same relations
  ix <- ivs::iv(s, e)
  iy <- ivs::iv(s2, e2)
  for (t in allen) {
    it <- gsub("_", "-", t)
    expect_identical(span_relates(x, y, t), ivs::iv_pairwise_relates(ix, iy, type = it), label = t)
    theirs <- as.data.frame(ivs::iv_locate_relates(ix, iy, type = it, no_match = "drop"))
    theirs <- frame(theirs[order(theirs$needles, theirs$haystack), c("needles", "haystack")])
    expect_identical(span_locate_relates(x, y, t, no_match = "drop"), theirs, label = t)
    expect_identical(span_count_relates(x, y, t), ivs::iv_count_relates(ix, iy, type = it), label = t)
  }
})

test_that("relations agree with IRanges' pcompare() codes", {
  skip_if_not_installed("IRanges")
  set.seed(43)
  n <- 3000
  s <- sample(0:200, n, replace = TRUE)
  e <- s + sample(1:12, n, replace = TRUE)
  s2 <- sample(0:200, n, replace = TRUE)
  e2 <- s2 + sample(1:12, n, replace = TRUE)
  # the integer range start:(end - 1) holds the positions of the span from
  # start to end, which it touches at end
  # looked up by name: a Bioconductor package, not among the declared ones
  ir <- function(f) getExportedValue("IRanges", f)
  codes <- ir("pcompare")(ir("IRanges")(start = s, end = e - 1), ir("IRanges")(start = s2, end = e2 - 1))
  code_of <- c(precedes = -6L, meets = -5L, overlaps = -4L, finished_by = -3L, contains = -2L, starts = -1L,
               equals = 0L, started_by = 1L, during = 2L, finishes = 3L, overlapped_by = 4L, met_by = 5L,
               preceded_by = 6L)
  x <- spanset(.POSIXct(s, "UTC"), .POSIXct(e, "UTC"))
  y <- spanset(.POSIXct(s2, "UTC"), .POSIXct(e2, "UTC"))
  for (t in allen) expect_identical(span_relates(x, y, t), codes == code_of[[t]], label = t)
})

test_that("relation verbs refuse what they cannot read, naming the argument", {
  x <- SS(c(1, 2), c(3, 4))
  expect_refusal(span_relates(x, x, "before"), '`type` must be one of "precedes", "preceded_by"')
  expect_refusal(span_relates(x, x), "`type` is absent")
  expect_refusal(span_relates(x, SS(c(1, 2), c(1, 2), c(1, 2)), "meets"), "Can't recycle `x` (size 2) to match `y` (size 3).",
                 class = "vctrs_error_incompatible_size")
  expect_refusal(span_strictly_before(x, 1:2), "`y` must be a span set")
  expect_refusal(span_locate_relates(x, x, "meets", multiple = "one"), '`multiple` must be one of "all", "first", "last" or "any"')
  expect_refusal(span_locate_relates(x, x, "overlap"), '`type` must be')
  expect_refusal(span_count_relates(x, x, "meets", needles_by = 1:2), "`needles_by` is given but `haystack_by` is not")
  expect_refusal(span_detect_relates(x, type = "meets", haystack_by = 1:2), "`haystack_by` must be NULL in a self-join")
})
