# Joins within key groups and self-joins against split() and the ungrouped
# verbs; splits and coverage under open bounds against counts taken stretch
# by stretch, and per group against split().

# The match matrix of a grouped join, one ungrouped join per key: what a user
# gets from split() + the plain verb, mapped back to whole-vector positions.
split_matches <- function(needles, haystack, nk, hk, type, bounds) {
  hit <- matrix(FALSE, length(needles), length(haystack))
  # vctrs' equality, so that NA keys (and data-frame rows) group as the verbs
  # group them
  ids <- vctrs::vec_group_id(vctrs::vec_c(nk, hk))
  ni <- ids[seq_along(needles)]
  hi <- ids[length(needles) + seq_along(haystack)]
  for (g in unique(ni)) {
    i <- which(ni == g)
    j <- which(hi == g)
    if (!length(j)) next
    r <- span_locate_overlaps(needles[i], haystack[j], type, bounds, no_match = "drop")
    hit[cbind(i[r$needles], j[r$haystack])] <- TRUE
  }
  hit
}

# span_locate_overlaps() rows for a match matrix.
rows_of <- function(hit, multiple = "all", keep = TRUE) {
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

counts_of <- function(hit, needles) {
  count <- as.integer(rowSums(hit))
  count[is.na(vctrs::field(needles, "size"))] <- NA
  count
}

# Keys with repeats, a missing key, and keys found on one side only.
rand_keys <- function(n, pool) {
  k <- sample(pool, n, replace = TRUE)
  k[runif(n) < 0.1] <- NA
  k
}

test_that("joins within groups equal split() and the ungrouped verb", {
  set.seed(2512)
  for (round in 1:16) {
    n <- sample(0:20, 1)
    m <- sample(0:20, 1)
    x <- do.call(SS, rand_els(n))
    y <- do.call(SS, rand_els(m))
    if (round %% 2 == 0) {
      # keys of several columns, of different but compatible types
      nk <- data.frame(a = rand_keys(n, 1:2), b = rand_keys(n, c("p", "q")))
      hk <- data.frame(a = as.double(rand_keys(m, 1:3)), b = rand_keys(m, c("p", "q")))
    } else {
      nk <- rand_keys(n, c("a", "b", "c"))
      hk <- rand_keys(m, c("b", "c", "d"))
    }
    for (type in c("any", "within", "contains", "equals")) {
      for (bounds in c("[]", "()")) {
        hit <- split_matches(x, y, nk, hk, type, bounds)
        join <- function(...) span_locate_overlaps(x, y, type, bounds, needles_by = nk, haystack_by = hk, ...)
        got <- list(
          all = join(),
          drop = join(no_match = "drop"),
          first = join(multiple = "first"),
          last = join(multiple = "last", no_match = "drop"),
          count = span_count_overlaps(x, y, type, bounds, needles_by = nk, haystack_by = hk),
          detect = span_detect_overlaps(x, y, type, bounds, needles_by = nk, haystack_by = hk)
        )
        want <- list(
          all = rows_of(hit),
          drop = rows_of(hit, keep = FALSE),
          first = rows_of(hit, "first"),
          last = rows_of(hit, "last", keep = FALSE),
          count = counts_of(hit, x),
          detect = counts_of(hit, x) > 0
        )
        expect_identical(got, want, label = paste("round", round, type, bounds))
      }
    }
  }
})

test_that("a self-join leaves out each element with itself and mirror pairs", {
  set.seed(77)
  for (round in 1:12) {
    n <- sample(0:20, 1)
    x <- do.call(SS, rand_els(n))
    grouped <- round %% 3 != 0
    k <- if (grouped) rand_keys(n, 1:3) else rep(1L, n)
    by <- if (grouped) k else NULL
    for (type in c("any", "within", "contains", "equals")) {
      for (bounds in c("[]", "()")) {
        hit <- split_matches(x, x, k, k, type, bounds)
        diag(hit) <- FALSE
        # a pair that holds both ways is listed once, from its smaller position
        once <- hit & !(t(hit) & lower.tri(hit))
        got <- list(
          all = span_locate_overlaps(x, type = type, bounds = bounds, needles_by = by),
          first = span_locate_overlaps(x, type = type, bounds = bounds, needles_by = by,
                                       multiple = "first", no_match = "drop"),
          count = span_count_overlaps(x, type = type, bounds = bounds, needles_by = by),
          detect = span_detect_overlaps(x, type = type, bounds = bounds, needles_by = by)
        )
        want <- list(
          all = rows_of(once),
          first = rows_of(once, "first", keep = FALSE),
          count = counts_of(hit, x),
          detect = counts_of(hit, x) > 0
        )
        expect_identical(got, want, label = paste("round", round, type, bounds))
      }
    }
  }
})

test_that("hand-worked self-join of shifts", {
  # ann: two overlapping shifts and one apart; bob: a shift equal to ann's
  # first, which is no match across people; carl: two equal shifts
  shifts <- SS(c(8, 12), c(11, 15), c(20, 22), c(8, 12), c(1, 2), c(1, 2))
  who <- c("ann", "ann", "ann", "bob", "carl", "carl")
  expect_identical(
    span_locate_overlaps(shifts, needles_by = who),
    data.frame(needles = 1:6, haystack = c(2L, NA, NA, NA, 6L, NA))
  )
  expect_identical(span_count_overlaps(shifts, needles_by = who), c(1L, 1L, 0L, 0L, 1L, 1L))
  expect_identical(
    span_locate_overlaps(shifts, type = "equals", no_match = "drop"),
    data.frame(needles = c(1L, 5L), haystack = c(4L, 6L))
  )
})

# Pieces of a vector under open bounds, from the spans of positive length:
# the stretches between neighbouring ends that some span covers, with how
# many do; coverage joins neighbours of the same count unless the moment
# between them is covered by fewer (where spans only touch).
open_pieces <- function(x, merge) {
  size <- vctrs::field(x, "size")
  keep <- !is.na(size)
  s <- unlist(rec_of(x)$starts[keep])
  e <- unlist(rec_of(x)$ends[keep])
  long <- s < e
  s <- as.double(s[long])
  e <- as.double(e[long])
  b <- sort(unique(c(s, e)))
  out <- list(start = double(), end = double(), count = integer())
  for (k in seq_len(max(length(b) - 1, 0))) {
    d <- sum(s <= b[k] & e >= b[k + 1])
    if (d == 0) next
    last <- length(out$end)
    if (merge && last > 0 && out$end[last] == b[k] && out$count[last] == d &&
        sum(s < b[k] & e > b[k]) == d) {
      out$end[last] <- b[k + 1]
    } else {
      out$start <- c(out$start, b[k])
      out$end <- c(out$end, b[k + 1])
      out$count <- c(out$count, as.integer(d))
    }
  }
  out
}

pieces_got <- function(x, by = NULL) {
  sp <- span_splits(x, bounds = "()", by = by)
  cov <- span_coverage(x, bounds = "()", by = by)
  if (!is.null(by)) sp <- sp$spans
  list(
    splits = list(start = as.double(unlist(rec_of(sp)$starts)),
                  end = as.double(unlist(rec_of(sp)$ends))),
    coverage = list(start = as.double(cov$start), end = as.double(cov$end), count = cov$count)
  )
}

test_that("open bounds leave out the moments where spans only touch", {
  set.seed(31)
  for (round in 1:40) {
    x <- do.call(SS, rand_els(sample(0:12, 1)))
    sp <- open_pieces(x, merge = FALSE)
    want <- list(splits = sp[c("start", "end")], coverage = open_pieces(x, merge = TRUE))
    expect_identical(pieces_got(x), want, label = paste("round", round))
  }
})

test_that("a ward of 40 beds is never over full under open bounds", {
  # every bed is taken all day, by a second patient from the moment the
  # first leaves
  set.seed(40)
  change <- sample(9 * 3600 + 1:3600, 40)
  beds <- spanset(.POSIXct(c(rep(0, 40), change), "UTC"), .POSIXct(c(change, rep(86400, 40)), "UTC"))
  cov <- span_coverage(beds, bounds = "()")
  expect_identical(max(cov$count), 40L)
  expect_identical(nrow(cov), 41L)
  expect_true(all(cov$end > cov$start))
  expect_true(all(span_lengths(span_splits(beds, bounds = "()")) > 0))
  # the closed default still counts the hand-over moments twice
  expect_identical(max(span_coverage(beds)$count), 41L)
})

test_that("splits and coverage by group equal split() and the plain verbs", {
  set.seed(8)
  x <- do.call(SS, rand_els(40))
  ward <- sample(c("b", "a", "B", NA), 40, replace = TRUE)
  ward[is.na(vctrs::field(x, "size"))][1] <- "only NA"
  cov <- span_coverage(x, by = ward)
  sp <- span_splits(x, by = ward, bounds = "()")
  keys <- sort(unique(ward), method = "radix", na.last = TRUE)
  want_cov <- do.call(vctrs::vec_rbind, lapply(keys, function(k) {
    r <- span_coverage(x[vctrs::vec_equal(ward, k, na_equal = TRUE)])
    if (nrow(r)) vctrs::vec_cbind(vctrs::data_frame(ward = k), r)
  }))
  expect_identical(cov, want_cov)
  want_sp <- do.call(vctrs::vec_rbind, lapply(keys, function(k) {
    r <- span_splits(x[vctrs::vec_equal(ward, k, na_equal = TRUE)], bounds = "()")
    if (length(r)) vctrs::data_frame(ward = k, spans = r)
  }))
  expect_identical(sp, want_sp)
  # keys of several columns come back as columns
  df <- data.frame(ward = ward, floor = 1L)
  expect_identical(names(span_coverage(x, by = df)), c("ward", "floor", "start", "end", "count"))
})

test_that("grouping arguments are checked", {
  x <- SS(c(1, 2), c(3, 4), c(5, 6))
  cases <- list(
    list(quote(span_locate_overlaps(x, x, needles_by = 1:2, haystack_by = 1:3)),
         "`needles_by` must have the size of `needles` \\(3\\) to group it, not size 2"),
    list(quote(span_count_overlaps(x, x, needles_by = 1:3, haystack_by = 1)),
         "`haystack_by` must have the size of `haystack` \\(3\\) to group it, not size 1"),
    list(quote(span_detect_overlaps(x, x, needles_by = 1:3)),
         "`needles_by` is given but `haystack_by` is not"),
    list(quote(span_locate_overlaps(x, x, haystack_by = 1:3)),
         "`haystack_by` is given but `needles_by` is not"),
    list(quote(span_locate_overlaps(x, needles_by = 1:3, haystack_by = 1:3)),
         "`haystack_by` must be NULL in a self-join"),
    list(quote(span_count_overlaps(x, needles_by = 1:4)),
         "`needles_by` must have the size of `needles` \\(3\\) to group it, not size 4"),
    list(quote(span_locate_overlaps(x, x, needles_by = mean, haystack_by = 1:3)),
         "`needles_by` must be a grouping vector, a data frame of grouping columns or a plain list of row positions, not a function"),
    list(quote(span_coverage(x, by = 1:2)), "`by` must have the size of `x` \\(3\\)"),
    list(quote(span_splits(x, by = mean)), "`by` must be a grouping vector, a data frame of grouping columns or a plain list of row positions, not a function"),
    list(quote(span_splits(x, bounds = "[)")), '`bounds` must be one of "\\[\\]" or "\\(\\)", not "\\[\\)"'),
    list(quote(span_coverage(x, bounds = NA)), "`bounds` must be one of")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], class = "chronoset_error_arg", label = deparse(case[[1]]))
  }
  expect_error(span_locate_overlaps(x, x, needles_by = 1:3, haystack_by = c("a", "b", "c")),
               "needles_by.*haystack_by", class = "vctrs_error_incompatible_type")
})
