# Distances against the gap between every pair of spans, and nearest joins
# against every pair of elements measured with span_distance().

# The shortest gap between two elements written as S() takes them.
ref_distance <- function(x, y) {
  if (ref_is_na(x) || ref_is_na(y) || !length(x) || !length(y)) return(NA_real_)
  best <- Inf
  for (k in seq_len(ref_count(x))) {
    for (i in seq_len(ref_count(y))) {
      lo <- max(ref_starts(x)[k], ref_starts(y)[i])
      hi <- min(ref_ends(x)[k], ref_ends(y)[i])
      best <- min(best, if (lo > hi) lo - hi else 0)
    }
  }
  best
}

# Every pair of elements, measured once: its distance and whether the
# haystack element lies wholly before or after the needle.
all_pairs <- function(needles, haystack) {
  x <- as_spanset(needles)
  y <- as_spanset(haystack)
  i <- rep(seq_along(x), each = length(y))
  j <- rep(seq_along(y), times = length(x))
  list(n = length(x), i = i, j = j, d = span_distance(x[i], y[j]),
       before = (span_end(y[j]) <= span_start(x[i])) %in% TRUE,
       after = (span_start(y[j]) >= span_end(x[i])) %in% TRUE)
}

# What span_locate_nearest() must return, from all pairs.
nearest_oracle <- function(pairs, direction, max_distance, multiple, keep) {
  n <- pairs$n
  i <- pairs$i
  j <- pairs$j
  d <- pairs$d
  ok <- !is.na(d) & d <= max_distance
  if (direction != "any") ok <- ok & pairs[[direction]]
  hay <- lapply(seq_len(n), function(k) {
    sel <- which(i == k & ok)
    if (length(sel)) sel <- sel[d[sel] == min(d[sel])]
    if (length(sel) && multiple %in% c("first", "last")) sel <- if (multiple == "first") sel[1] else sel[length(sel)]
    if (!length(sel)) return(if (keep) NA_integer_ else integer())
    sel
  })
  sel <- unlist(hay)
  data.frame(needles = rep(seq_len(n), lengths(hay)), haystack = j[sel], distance = d[sel])
}

# Random vectors where ties, touching ends, instants, infinite ends, NA and
# empty elements and elements of several spans come up often.
rand_spans <- function(n) {
  x <- do.call(SS, rand_els(n, max_spans = 3, grid = c(-Inf, 0:12, Inf)))
  span_union(x, x)
}

test_that("span_distance() is the gap between the closest spans", {
  set.seed(2201)
  for (round in 1:20) {
    n <- sample(0:12, 1)
    x <- rand_spans(n)
    y <- rand_spans(if (runif(1) < 0.2) 1 else n)
    ex <- unS(rec_of(x))
    ey <- unS(rec_of(y))
    if (length(ey) == 1 && n != 1) ey <- rep(ey, n)
    want <- if (n == 0) double() else mapply(ref_distance, ex, ey, USE.NAMES = FALSE)
    expect_identical(span_distance(x, y), want, label = paste("round", round))
    expect_identical(span_distance(y, x), want, label = paste("flipped, round", round))
  }
  t <- function(s) .POSIXct(s, "UTC")
  one <- SS(c(0, 10), c(-Inf, -Inf), c(Inf, Inf), c(0, 5, 20, 30))
  pts <- t(c(12, -Inf, Inf, 12))
  expect_identical(span_distance(pts, one), c(2, 0, 0, 7))
  expect_identical(span_distance(one, pts), c(2, 0, 0, 7))
  expect_identical(span_distance(t(c(1, NA)), t(4)), c(3, NA))
  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(t(c(20, 3)), t(c(15, 4)))
  expect_identical(span_distance(iv, one[c(1, 4)]), c(5, 0))
  expect_identical(span_distance(iv, t(1)), c(14, 2))
})

test_that("nearest joins match all pairs measured one by one", {
  combos <- expand.grid(direction = c("any", "before", "after"), multiple = c("all", "first", "last"),
                        max_distance = c(Inf, 2), keep = c(TRUE, FALSE), stringsAsFactors = FALSE)
  check <- function(needles, haystack, label) {
    pairs <- all_pairs(needles, haystack)
    for (k in seq_len(nrow(combos))) {
      a <- combos[k, ]
      got <- span_locate_nearest(needles, haystack, a$direction, a$max_distance, a$multiple,
                                 no_match = if (a$keep) NA else "drop")
      want <- nearest_oracle(pairs, a$direction, a$max_distance, a$multiple, a$keep)
      expect_identical(got, want, label = paste(label, paste(a, collapse = " ")))
    }
    # "any" gives one of the ties, at their distance.
    for (direction in c("any", "before", "after")) {
      got <- span_locate_nearest(needles, haystack, direction, multiple = "any")
      all <- nearest_oracle(pairs, direction, Inf, "all", TRUE)
      expect_identical(got$needles, seq_len(length(needles)), label = paste(label, direction, "any"))
      expect_true(all(paste(got$needles, got$haystack, got$distance) %in%
                        paste(all$needles, all$haystack, all$distance)), label = paste(label, direction, "any"))
    }
  }
  set.seed(2202)
  for (round in 1:25) {
    check(rand_spans(sample(0:12, 1)), rand_spans(sample(0:12, 1)), paste("round", round))
  }
  pts <- .POSIXct(sample(c(NA, -Inf, 0:12, Inf), 15, replace = TRUE), "UTC")
  check(pts, rand_spans(12), "points")
  check(rand_spans(12), pts, "points as haystack")
  # Every finite element is at distance Inf from a needle at an infinity:
  # all of them tie, on whichever side they lie.
  finite <- SS(c(0, 10), c(3, 4, 20, 21), c(5, 6))
  check(.POSIXct(c(Inf, -Inf, 8), "UTC"), finite, "needles at infinities")
  check(SS(c(Inf, Inf), c(-Inf, -Inf), c(-Inf, -Inf, Inf, Inf)), finite, "instants at infinities")
  check(finite, SS(c(Inf, Inf), c(-Inf, -Inf), c(Inf, Inf)), "haystack at infinities")
  expect_identical(span_locate_nearest(.POSIXct(Inf, tz = "UTC"), finite[1:2], multiple = "first")$haystack, 1L)
  # Elements of many spans among a few haystack spans, some inside their
  # hulls: only the spans beside each haystack span are walked.
  set.seed(2203)
  for (round in 1:10) {
    many <- lapply(1:4, function(i) {
      s <- sort(sample(seq(0, 3000, by = 3), 400))
      as.vector(rbind(s, s + sample(0:1, 400, replace = TRUE)))
    })
    few <- lapply(1:4, function(i) {
      s <- sort(sample(-50:3050, 2))
      c(s[1], s[1] + sample(0:2, 1), s[2], s[2] + sample(0:2, 1))
    })
    needles <- do.call(SS, many)
    haystack <- do.call(SS, few)
    check(span_union(needles, needles), span_union(haystack, haystack), paste("many spans, round", round))
  }
})

test_that("whole elements count: spans on both sides of a needle", {
  hay <- SS(c(0, 2, 20, 30), c(5, 6), c(9, 9, 14, 15), c(-Inf, 1, 40, Inf))
  needles <- SS(c(10, 12), c(3, 4), numeric(0), NA)
  got <- span_locate_nearest(needles, hay)
  expect_identical(got, data.frame(needles = c(1L, 2L, 2L, 3L, 4L), haystack = c(3L, 1L, 2L, NA, NA),
                                   distance = c(1, 1, 1, NA, NA)))
  # before: only elements wholly before; after: only wholly after
  expect_identical(span_locate_nearest(needles, hay, "before")$haystack, c(2L, NA, NA, NA))
  expect_identical(span_locate_nearest(needles, hay, "after")$haystack, c(NA, 2L, NA, NA))
})

# The position in `keys` that data.table's rolling join picks for each of `at`.
# It rolls one column; keyed, equal keys keep their order, and a rolled match
# takes the last row of its key or, rolling backwards, the first: our "last"
# and "first". Defined in the global environment, where data.table's `[`
# knows it is being used as data.table.
dt_roll <- function(keys, at, roll, mult) {
  y <- data.table::data.table(k = keys, id = seq_along(keys), key = "k")
  y[data.table::data.table(k = at), on = "k", roll = roll, mult = mult]$id
}
environment(dt_roll) <- globalenv()

test_that("as-of joins agree with data.table's rolling join", {
  skip_if_not_installed("data.table")
  set.seed(2203)
  s <- as.double(sample(0:400, 300, replace = TRUE))
  e <- s + sample(0:20, 300, replace = TRUE)
  times <- as.double(sample(-10:450, 500, replace = TRUE))
  shifts <- spanset(.POSIXct(s, "UTC"), .POSIXct(e, "UTC"))
  at <- .POSIXct(times, "UTC")
  expect_identical(span_locate_nearest(at, shifts, "before", multiple = "last")$haystack,
                   dt_roll(e, times, roll = TRUE, mult = "last"))
  expect_identical(span_locate_nearest(at, shifts, "after", multiple = "first")$haystack,
                   dt_roll(s, times, roll = -Inf, mult = "first"))
})

test_that("nearest on either side agrees with IRanges::nearest()", {
  skip_if_not_installed("IRanges")
  set.seed(2204)
  # IRanges counts the integers between two ranges, one less than our gap,
  # and puts ranges one apart at distance 0, level with overlapping ones.
  # With even ends no two ranges are one apart, and the same ones are nearest.
  mk <- function(n) {
    s <- 2L * sample(0:250, n, replace = TRUE)
    list(s = s, e = s + 2L * sample(1:8, n, replace = TRUE))
  }
  a <- mk(300)
  b <- mk(200)
  utc <- function(v) .POSIXct(as.double(v), "UTC")
  got <- span_locate_nearest(spanset(utc(a$s), utc(a$e)), spanset(utc(b$s), utc(b$e)))
  # Looked up rather than named with `::`: a Bioconductor package is no
  # declared dependency, and only this comparison uses it.
  ir <- function(pkg, f) getExportedValue(pkg, f)
  ranges <- ir("IRanges", "IRanges")
  hits <- ir("IRanges", "nearest")(ranges(a$s, a$e), ranges(b$s, b$e), select = "all")
  q <- ir("S4Vectors", "queryHits")(hits)
  h <- ir("S4Vectors", "subjectHits")(hits)
  o <- order(q, h)
  expect_identical(got[c("needles", "haystack")], data.frame(needles = q[o], haystack = h[o]))
})

test_that("arguments are checked", {
  x <- SS(c(0, 1))
  cases <- list(
    list(quote(span_locate_nearest(x, x, direction = "nearest")), "`direction` must be one of \"any\", \"before\" or \"after\", not \"nearest\""),
    list(quote(span_locate_nearest(x, x, multiple = "one")), "`multiple` must be one of"),
    list(quote(span_locate_nearest(x, x, max_distance = -1)), "`max_distance` must be at least 0, not -1"),
    list(quote(span_locate_nearest(x, x, max_distance = NA_real_)), "`max_distance` must be at least 0, not NA"),
    list(quote(span_locate_nearest(x, x, max_distance = c(1, 2))), "`max_distance` must be a single length of time, not 2"),
    list(quote(span_locate_nearest(x, x, max_distance = "1 month")), "\"1 month\" has no fixed length in seconds."),
    list(quote(span_locate_nearest(x, x, no_match = "keep")), "`no_match` must be NA, \"drop\" or \"error\", not \"keep\""),
    list(quote(span_locate_nearest(x, x, no_match = 0L)), "`no_match` must be NA, \"drop\" or \"error\", not an integer"),
    list(quote(span_locate_nearest(x, 1)), "`haystack` must be a span set"),
    list(quote(span_distance(x, "a")), "`y` must be a span set")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "chronoset_error_arg",
                 label = deparse(case[[1]]))
  }
  expect_error(span_locate_nearest(SS(c(0, 1), NA), SS(c(5, 6)), "before", no_match = "error"),
               "`needles[1]` has no match in `haystack`.", fixed = TRUE, class = "chronoset_error_no_match")
  # a difftime and a Duration are seconds
  far <- SS(c(0, 1), c(100, 200))
  near <- SS(c(2, 3))
  expect_identical(span_locate_nearest(far, near, max_distance = as.difftime(1, units = "mins"))$haystack,
                   c(1L, NA))
  skip_if_not_installed("lubridate")
  expect_identical(span_locate_nearest(far, near, max_distance = lubridate::dseconds(0.5))$haystack,
                   c(NA_integer_, NA))
})

# Keyed: the oracle over pairs of equal keys only (a missing key equal to a
# missing key, as vctrs compares them).
keyed_pairs <- function(needles, haystack, kx, ky) {
  p <- all_pairs(needles, haystack)
  same <- (kx[p$i] == ky[p$j]) %in% TRUE | (is.na(kx[p$i]) & is.na(ky[p$j]))
  p$d[!same] <- NA
  p
}

test_that("keyed nearest joins match all pairs of equal keys", {
  combos <- expand.grid(direction = c("any", "before", "after"), multiple = c("all", "first", "last"),
                        max_distance = c(Inf, 2), stringsAsFactors = FALSE)
  set.seed(3201)
  for (round in 1:6) {
    nx <- sample(0:14, 1)
    ny <- sample(0:14, 1)
    needles <- if (round %% 3 == 0) .POSIXct(sample(c(NA, -Inf, 0:12, Inf), nx, TRUE), "UTC") else rand_spans(nx)
    haystack <- rand_spans(ny)
    # keys on one side only, and missing keys, come up
    kx <- sample(c("a", "b", "c", NA), nx, replace = TRUE)
    ky <- sample(c("a", "b", "d", NA), ny, replace = TRUE)
    pairs <- keyed_pairs(needles, haystack, kx, ky)
    for (k in seq_len(nrow(combos))) {
      a <- combos[k, ]
      keep <- k %% 2 == 0
      got <- span_locate_nearest(needles, haystack, a$direction, a$max_distance, a$multiple,
                                 no_match = if (keep) NA else "drop", needles_by = kx, haystack_by = ky)
      want <- nearest_oracle(pairs, a$direction, a$max_distance, a$multiple, keep)
      expect_identical(got, want, label = paste("round", round, paste(a, collapse = " ")))
    }
  }
  # Integer keys (taken as ids directly) group as their text does.
  ix <- sample(c(-3L, 5L, NA, .Machine$integer.max), 10, replace = TRUE)
  iy <- sample(c(-3L, 4L, NA, 5L), 12, replace = TRUE)
  x <- rand_spans(10)
  y <- rand_spans(12)
  for (k in list(ix, replace(ix, ix %in% .Machine$integer.max, 7L))) {
    expect_identical(span_locate_nearest(x, y, needles_by = k, haystack_by = iy),
                     span_locate_nearest(x, y, needles_by = as.character(k), haystack_by = as.character(iy)))
    expect_identical(span_count_overlaps(x, y, needles_by = k, haystack_by = iy),
                     span_count_overlaps(x, y, needles_by = as.character(k), haystack_by = as.character(iy)))
  }
  # Data-frame keys and position groups go through the same reading.
  x <- rand_spans(10)
  y <- rand_spans(12)
  kx <- data.frame(a = rep(1:2, 5), b = rep(c("u", "v"), each = 5))
  ky <- data.frame(a = rep(1:2, 6), b = rep(c("u", "v"), 6))
  same <- paste(kx$a, kx$b)
  expect_identical(span_locate_nearest(x, y, needles_by = kx, haystack_by = ky),
                   nearest_oracle(keyed_pairs(x, y, same, paste(ky$a, ky$b)), "any", Inf, "all", TRUE))
  expect_identical(
    span_locate_nearest(x, y, "before", needles_by = list(1:5, 6:9), haystack_by = list(1:6, 7:12)),
    nearest_oracle(keyed_pairs(x, y, c(rep(1, 5), rep(2, 4), 3), c(rep(1, 6), rep(2, 6))),
                   "before", Inf, "all", TRUE)
  )
})

# data.table's rolling join within keys: `roll` on the last key column.
dt_roll_by <- function(g, keys, at_g, at, roll, mult) {
  y <- data.table::data.table(g = g, k = keys, id = seq_along(keys), key = c("g", "k"))
  y[data.table::data.table(g = at_g, k = at), on = c("g", "k"), roll = roll, mult = mult]$id
}
environment(dt_roll_by) <- globalenv()

test_that("keyed as-of joins agree with data.table's rolling join by key", {
  skip_if_not_installed("data.table")
  set.seed(3202)
  n <- 400
  g <- sample(c(letters[1:6], NA), n, replace = TRUE)
  s <- as.double(sample(0:300, n, replace = TRUE))
  e <- s + sample(0:20, n, replace = TRUE)
  at_g <- sample(c(letters[3:9], NA), 600, replace = TRUE)
  times <- as.double(sample(-10:340, 600, replace = TRUE))
  shifts <- spanset(.POSIXct(s, "UTC"), .POSIXct(e, "UTC"))
  at <- .POSIXct(times, "UTC")
  locate <- function(...) span_locate_nearest(at, ..., needles_by = at_g)$haystack
  expect_identical(locate(shifts, "before", multiple = "last", haystack_by = g),
                   dt_roll_by(g, e, at_g, times, roll = Inf, mult = "last"))
  expect_identical(locate(shifts, "after", multiple = "first", haystack_by = g),
                   dt_roll_by(g, s, at_g, times, roll = -Inf, mult = "first"))
  expect_identical(locate(shifts, "before", max_distance = 5, multiple = "last", haystack_by = g),
                   dt_roll_by(g, e, at_g, times, roll = 5, mult = "last"))
  # Nearest on either side, against points with no two at the same distance.
  pts <- as.double(sample(seq(0, 3000, by = 2), n)) + 0.25 * (seq_len(n) %% 2)
  near <- times * 8.5
  expect_identical(
    span_locate_nearest(.POSIXct(near, "UTC"), .POSIXct(pts, "UTC"), needles_by = at_g, haystack_by = g)$haystack,
    dt_roll_by(g, pts, at_g, near, roll = "nearest", mult = "all"))
})

test_that("keys of nearest joins are checked as the overlap joins check them", {
  x <- SS(c(0, 1))
  expect_error(span_locate_nearest(x, x, needles_by = 1), "`needles_by` is given but `haystack_by` is not",
               class = "chronoset_error_arg")
  expect_error(span_locate_nearest(x, x, needles_by = 1:2, haystack_by = 1),
               "`needles_by` must have the size of `needles` \\(1\\)")
  expect_error(span_locate_nearest(x, x, needles_by = list(1L), haystack_by = 1),
               "`needles_by` is a list of row positions but `haystack_by` is not")
  err <- tryCatch(span_locate_nearest(x, x, needles_by = 1, haystack_by = "a"), error = identity)
  expect_match(conditionMessage(err), "needles_by")
  expect_identical(deparse(conditionCall(err)[[1]]), "span_locate_nearest")
})
