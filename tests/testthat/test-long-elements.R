# A long element paired with short ones is searched, not walked (search.h).
# Every routine that pairs two elements is checked here against a plain
# reference that looks at every pair of spans, on long elements drawn from a
# grid so that instants, repeated instants, touching spans and infinite ends
# are common, recycled and paired, in both operand orders.

long_grid <- c(-Inf, 0:60, Inf)
long_weights <- c(0.5, rep(1, 61), 0.5)

rand_long <- function(n) {
  lapply(seq_len(n), function(i) {
    k <- sample(20:45, 1)
    sort(sample(long_grid, 2 * k, replace = TRUE, prob = long_weights))
  })
}
rand_short <- function(n) {
  lapply(seq_len(n), function(i) {
    r <- runif(1)
    if (r < 0.06) return(NA)
    if (r < 0.12) return(numeric(0))
    if (r < 0.3) return(rep(sample(long_grid, 1, prob = long_weights), 2))
    sort(sample(long_grid, 2 * sample(1:2, 1, prob = c(3, 1)), replace = TRUE, prob = long_weights))
  })
}

# Pieces of a list of spans in order of start: overlapping or touching spans
# joined, as normal form writes them.
ref_join <- function(s, e) {
  if (!length(s)) return(numeric(0))
  o <- order(s, e)
  s <- s[o]; e <- e[o]
  out_s <- s[1]; out_e <- e[1]
  for (k in seq_along(s)[-1]) {
    m <- length(out_e)
    if (s[k] <= out_e[m]) {
      out_e[m] <- max(out_e[m], e[k])
    } else {
      out_s <- c(out_s, s[k]); out_e <- c(out_e, e[k])
    }
  }
  ref_spans(out_s, out_e)
}
ref_pieces_of <- function(x) ref_join(ref_starts(x), ref_ends(x))

ref_union_normal <- function(x, y) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA)
  ref_join(c(ref_starts(x), ref_starts(y)), c(ref_ends(x), ref_ends(y)))
}

ref_intersect_normal <- function(x, y, closed) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA)
  lo <- outer(ref_starts(x), ref_starts(y), pmax)
  hi <- outer(ref_ends(x), ref_ends(y), pmin)
  keep <- if (closed) hi >= lo else hi > lo
  ref_join(lo[keep], hi[keep])
}

# Each piece of x of positive length loses the insides of y's pieces, and
# whatever of length 0 that leaves at its ends; an isolated instant of x
# stays unless a piece of y holds it strictly inside.
ref_setdiff_normal <- function(x, y) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA)
  xp <- ref_pieces_of(x)
  yp <- ref_pieces_of(y)
  ys <- ref_starts(yp); ye <- ref_ends(yp)
  out_s <- out_e <- numeric(0)
  for (k in seq_len(ref_count(xp))) {
    s <- ref_starts(xp)[k]; e <- ref_ends(xp)[k]
    if (s == e) {
      if (!any(ys < s & s < ye)) { out_s <- c(out_s, s); out_e <- c(out_e, e) }
      next
    }
    from <- s
    for (j in seq_along(ys)) {
      if (ye[j] <= from || ys[j] >= e) next
      if (ys[j] > from) { out_s <- c(out_s, from); out_e <- c(out_e, ys[j]) }
      from <- max(from, ye[j])
    }
    if (e > from) { out_s <- c(out_s, from); out_e <- c(out_e, e) }
  }
  ref_join(out_s, out_e)
}

ref_distance <- function(x, y) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA_real_)
  if (!ref_count(x) || !ref_count(y)) return(NA_real_)
  lo <- outer(ref_starts(x), ref_starts(y), pmax)
  hi <- outer(ref_ends(x), ref_ends(y), pmin)
  min(ifelse(lo > hi, lo - hi, 0))
}

set_ops <- list(
  union = list(ref = ref_union, bounds = list()),
  union_exact = list(ref = ref_union_normal, bounds = list()),
  intersect = list(ref = function(x, y) ref_intersect(x, y, TRUE), bounds = list("[]")),
  intersect_open = list(ref = function(x, y) ref_intersect(x, y, FALSE), bounds = list("()")),
  intersect_exact = list(ref = function(x, y) ref_intersect_normal(x, y, TRUE), bounds = list("[]")),
  intersect_exact_open = list(ref = function(x, y) ref_intersect_normal(x, y, FALSE), bounds = list("()")),
  setdiff = list(ref = ref_setdiff, bounds = list()),
  setdiff_exact = list(ref = ref_setdiff_normal, bounds = list())
)
routine_of <- function(name) sub("_open", "", name)

# Short and long operands: one long element recycled against many short
# ones, many against one, and long and short paired element by element.
shapes <- function(n) {
  list(
    short_long1 = list(x = rand_short(n), y = rand_long(1)),
    long1_short = list(x = rand_long(1), y = rand_short(n)),
    short_long = list(x = rand_short(n), y = rand_long(n)),
    long_short = list(x = rand_long(n), y = rand_short(n)),
    # A chain of touching spans is one piece: an instant where two of them
    # meet lies strictly inside it, though the spans either side end or
    # start there. The chain comes after a first piece that the search
    # passes over.
    instants_chain = list(x = lapply(c(0, 5, 17, 30, 31), function(t) c(t, t)),
                          y = list(c(-10, -9, ref_spans(0:29, 1:30))))
  )
}

test_that("set operations on a long and a short element match the reference", {
  set.seed(3030)
  for (shape_name in names(sh <- shapes(60))) {
    sh1 <- sh[[shape_name]]
    for (name in names(set_ops)) {
      op <- set_ops[[name]]
      f <- cpp(sprintf("spanset_spanset_%s_cpp", routine_of(name)))
      got <- do.call(f, c(unname(do.call(S, sh1$x)), unname(do.call(S, sh1$y)), op$bounds))
      want <- ref_pairwise(op$ref, sh1$x, sh1$y)
      expect_record_elements(got, want, x = sh1$x, y = sh1$y, case = paste(name, shape_name))
    }
  }
})

test_that("set operations of a long element with intervals match the reference", {
  set.seed(3031)
  long <- rand_long(1)
  iv <- rand_intvl(80)
  els <- Map(ref_intvl, iv$start, iv$span)
  for (name in names(set_ops)) {
    op <- set_ops[[name]]
    r <- routine_of(name)
    got <- do.call(cpp(sprintf("spanset_intvl_%s_cpp", r)), c(unname(do.call(S, long)), unname(iv), op$bounds))
    expect_record_elements(got, ref_pairwise(op$ref, long, els), x = long, y = els, case = paste(name, "long/intvl"))
    got <- do.call(cpp(sprintf("intvl_spanset_%s_cpp", r)), c(unname(iv), unname(do.call(S, long)), op$bounds))
    expect_record_elements(got, ref_pairwise(op$ref, els, long), x = els, y = long, case = paste(name, "intvl/long"))
  }
})

test_that("within and overlaps of long and short elements match the reference in every pairing", {
  set.seed(3032)
  one <- rand_one(80, grid = long_grid)
  points <- rand_instants(80, grid = long_grid)
  short <- rand_short(80)
  for (bounds in c("[]", "()")) {
    closed <- bounds == "[]"
    for (rel in c("within", "overlaps")) {
      long1 <- rand_long(1)
      long <- rand_long(80)
      for (xs in list(one, points, short)) {
        expect_all_pairings(rel, xs, long1, bounds, ref_relate(rel, xs, long1, closed), "short/long1")
        expect_all_pairings(rel, xs, long, bounds, ref_relate(rel, xs, long, closed), "short/long")
      }
      # Long elements inside wide ones, so that within holds and the
      # search passes over them; an instant at the wide span's start
      # fails under open bounds.
      inner <- ref_spans(seq(1, 57, 2), seq(2, 58, 2))
      inside <- list(inner, c(0, 0, 0, 0, inner, 60, 60), c(0, 0, inner), c(inner, 59, 60))
      wide <- list(c(-Inf, Inf), c(0, 60), c(0, Inf), c(-Inf, 60), c(-1, 61))
      for (x1 in inside) {
        expect_all_pairings(rel, list(x1), wide, bounds, ref_relate(rel, list(x1), wide, closed), "inside/wide")
      }
      for (ys in list(one, short)) {
        expect_all_pairings(rel, long1, ys, bounds, ref_relate(rel, long1, ys, closed), "long1/short")
        expect_all_pairings(rel, long, ys, bounds, ref_relate(rel, long, ys, closed), "long/short")
      }
    }
  }
})

test_that("distance between long and short elements matches the reference", {
  set.seed(3033)
  f <- cpp("spanset_spanset_distance_cpp")
  for (sh1 in shapes(80)) {
    got <- do.call(f, c(unname(do.call(S, sh1$x)), unname(do.call(S, sh1$y))))
    want <- vapply(ref_pairwise(ref_distance, sh1$x, sh1$y), identity, numeric(1))
    expect_identical(got, want)
  }
  long <- rand_long(1)
  iv <- rand_intvl(80)
  els <- Map(ref_intvl, iv$start, iv$span)
  want <- vapply(ref_pairwise(ref_distance, long, els), identity, numeric(1))
  expect_identical(do.call(cpp("spanset_intvl_distance_cpp"), c(unname(do.call(S, long)), unname(iv))), want)
  expect_identical(do.call(cpp("intvl_spanset_distance_cpp"), c(unname(iv), unname(do.call(S, long)))), want)
})
