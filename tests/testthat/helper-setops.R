# A slow, plain reference for the set operations, and random inputs to check
# the native routines against it.
#
# Elements are written as S() takes them: NA, numeric(0) for an empty
# element, or c(s1, e1, s2, e2, ...). An interval element is its normalised
# span, so it is indistinguishable from a span set of size 1, which is exactly
# how the routines treat it.

ref_is_na <- function(el) length(el) == 1 && is.na(el)
ref_starts <- function(el) el[seq_len(length(el) %/% 2) * 2 - 1]
ref_ends <- function(el) el[seq_len(length(el) %/% 2) * 2]
ref_count <- function(el) length(el) %/% 2
ref_spans <- function(s, e) as.vector(rbind(s, e))

# start + signed length, read as a span; opposite infinities cover everything.
ref_intvl <- function(start, span) {
  if (is.na(start) || is.na(span)) return(NA)
  if (is.infinite(start) && is.infinite(span) && start != span) return(c(-Inf, Inf))
  end <- start + span
  if (span < 0) c(end, start) else c(start, end)
}

# ---- union -----------------------------------------------------------------------
#
# The covered points, cut into maximal connected pieces. Every end of every
# span is a breakpoint, so each open gap between neighbouring breakpoints is
# either wholly covered or not at all.
ref_union <- function(x, y) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA)
  # A lone side is passed on as stored, touching spans and all.
  if (ref_count(x) == 0) return(y)
  if (ref_count(y) == 0) return(x)
  s <- c(ref_starts(x), ref_starts(y))
  e <- c(ref_ends(x), ref_ends(y))
  p <- sort(unique(c(s, e)))
  point_in <- vapply(p, function(t) any(s <= t & t <= e), logical(1))
  gap_in <- vapply(seq_len(length(p) - 1), function(k) any(s <= p[k] & p[k + 1] <= e),
                   logical(1))
  out <- numeric(0)
  k <- 1
  while (k <= length(p)) {
    if (!point_in[k]) {
      k <- k + 1
      next
    }
    first <- k
    while (k < length(p) && gap_in[k]) k <- k + 1
    out <- c(out, p[first], p[k])
    k <- k + 1
  }
  out
}

# ---- intersection ------------------------------------------------------------------
#
# Every pair of spans, one from each side, contributes its overlap (under closed
# bounds a meeting at one point counts, as an instant). One documented
# exception: where two spans of x touch at a point p and a span of y ends at p,
# the instant meeting of that y span with the later x span is not reported
# (the earlier x span already holds p). The walk that pairs spans moves past
# such a y span before it reaches the later x span.
ref_intersect <- function(x, y, closed) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA)
  if (ref_count(x) == 0 || ref_count(y) == 0) return(numeric(0))
  xs <- ref_starts(x); xe <- ref_ends(x)
  ys <- ref_starts(y); ye <- ref_ends(y)
  lo <- hi <- numeric(0)
  for (i in seq_along(xs)) {
    for (j in seq_along(ys)) {
      if (i > 1 && xe[i - 1] >= ye[j]) next
      l <- max(xs[i], ys[j])
      h <- min(xe[i], ye[j])
      if (if (closed) h >= l else h > l) {
        lo <- c(lo, l)
        hi <- c(hi, h)
      }
    }
  }
  o <- order(lo, hi)
  ref_spans(lo[o], hi[o])
}

# ---- set difference ------------------------------------------------------------------
#
# y removes the points strictly inside its spans. The pieces of one span [s, e]
# of x that remain are the open gaps between breakpoints not inside a span of
# y, joined across shared breakpoints; only pieces of positive length are
# kept, and with `cut` an instant of y between two gaps splits them.
ref_pieces <- function(s, e, ys, ye, cut) {
  p <- sort(unique(c(s, e, ys, ye)))
  p <- p[p >= s & p <= e]
  m <- length(p) - 1
  kept <- vapply(seq_len(m), function(k) !any(ys <= p[k] & p[k + 1] <= ye), logical(1))
  cuts <- if (cut) ys[ys == ye] else numeric(0)
  out <- numeric(0)
  k <- 1
  while (k <= m) {
    if (!kept[k]) {
      k <- k + 1
      next
    }
    first <- k
    while (k < m && kept[k + 1] && !(p[k + 1] %in% cuts)) k <- k + 1
    out <- c(out, p[first], p[k + 1])
    k <- k + 1
  }
  out
}

# Two rules, as documented: a lone span minus a lone span keeps an instant x
# unless y strictly contains it, and an instant y changes nothing; otherwise
# instants of x are dropped and instants of y cut.
ref_setdiff <- function(x, y) {
  if (ref_is_na(x) || ref_is_na(y)) return(NA)
  if (ref_count(x) == 0) return(numeric(0))
  if (ref_count(y) == 0) return(x)
  xs <- ref_starts(x); xe <- ref_ends(x)
  ys <- ref_starts(y); ye <- ref_ends(y)
  if (ref_count(x) == 1 && ref_count(y) == 1) {
    if (xs == xe) return(if (ys < xs && xs < ye) numeric(0) else x)
    return(ref_pieces(xs, xe, ys, ye, cut = FALSE))
  }
  out <- numeric(0)
  for (i in seq_along(xs)) {
    if (xs[i] < xe[i]) out <- c(out, ref_pieces(xs[i], xe[i], ys, ye, cut = TRUE))
  }
  out
}

# ---- unary -----------------------------------------------------------------------------

# The gaps before, between and after the spans; a gap between touching spans
# is an instant and is kept. A lone instant leaves the whole line.
ref_complement <- function(x) {
  if (ref_is_na(x)) return(NA)
  k <- ref_count(x)
  if (k == 0) return(c(-Inf, Inf))
  s <- ref_starts(x); e <- ref_ends(x)
  if (k == 1 && s == e) return(c(-Inf, Inf))
  gs <- c(-Inf, e)
  ge <- c(s, Inf)
  keep <- c(s[1] != -Inf, rep(TRUE, k - 1), e[k] != Inf)
  ref_spans(gs[keep], ge[keep])
}

ref_invert <- function(x, on_hole) {
  if (ref_is_na(x)) return(NA)
  k <- ref_count(x)
  if (k == 0) {
    if (identical(on_hole, "hole")) return(numeric(0))
    if (identical(on_hole, "inf")) return(c(-Inf, Inf))
    return(NA)
  }
  ref_spans(ref_ends(x)[-k], ref_starts(x)[-1])
}

ref_sift <- function(x) {
  if (ref_is_na(x)) return(NA)
  s <- ref_starts(x); e <- ref_ends(x)
  ref_spans(s[s != e], e[s != e])
}

# ---- random inputs ------------------------------------------------------------------------

# Breakpoints from a small grid, so spans often touch, repeat or collapse to
# instants, with the occasional infinite end.
rand_grid <- c(-Inf, 0:12, Inf)
rand_weights <- c(0.3, rep(1, 13), 0.3)

rand_set_elements <- function(n) {
  lapply(seq_len(n), function(i) {
    if (runif(1) < 0.08) return(NA)
    k <- sample(0:6, 1, prob = c(2, 3, 2, 2, 1, 1, 1))
    sort(sample(rand_grid, 2 * k, replace = TRUE, prob = rand_weights))
  })
}

rand_intvl <- function(n) {
  start <- sample(c(NA, NaN, -Inf, Inf, 0:12), n, replace = TRUE,
                  prob = c(0.3, 0.2, 0.2, 0.2, rep(1, 13)))
  span <- sample(c(NA, NaN, -Inf, Inf, -4:4), n, replace = TRUE,
                 prob = c(0.3, 0.2, 0.3, 0.3, rep(1, 9)))
  list(start = start, span = span)
}

# An operand of the given kind with its elements as the reference sees them.
rand_operand <- function(kind, n) {
  if (kind == "spanset") {
    els <- rand_set_elements(n)
    list(args = unname(do.call(S, els)), elements = els)
  } else {
    iv <- rand_intvl(n)
    list(args = unname(iv), elements = Map(ref_intvl, iv$start, iv$span))
  }
}

# Element-wise reference over two operands with R's recycling of length one.
ref_pairwise <- function(f, x, y) {
  n <- if (length(x) == 0 || length(y) == 0) 0 else max(length(x), length(y))
  lapply(seq_len(n), function(i) f(x[[if (length(x) == 1) 1 else i]],
                                   y[[if (length(y) == 1) 1 else i]]))
}

# Names the first element that differs, with its inputs, instead of dumping
# two long records.
expect_record_elements <- function(got, want, ...) {
  inputs <- list(...)
  ok <- identical(got, do.call(S, want))
  msg <- ""
  if (!ok && length(got$size) != length(want)) {
    msg <- sprintf("got %d elements, want %d", length(got$size), length(want))
  } else if (!ok) {
    got_el <- unS(got)
    bad <- which(!vapply(seq_along(want), function(k) identical(got_el[k], want[k]),
                         logical(1)))
    show <- function(v) paste(deparse(v), collapse = " ")
    msg <- if (length(bad) == 0) {
      "elements agree but the record is not built the same way"
    } else {
      i <- bad[1]
      pick <- function(el) el[[if (length(el) == 1) 1 else i]]
      sprintf("%d elements differ; element %d: got %s, want %s; inputs: %s", length(bad), i,
              show(got_el[[i]]), show(want[[i]]), show(lapply(inputs, pick)))
    }
  }
  expect(ok, msg)
  invisible(got)
}

# ---- tables of cases -----------------------------------------------------------------------

# Runs a table through a two-operand span-set routine in one call: row i is
# element i, written list(x, y, want).
check_pair_table <- function(routine, rows, ...) {
  col <- function(k) lapply(rows, `[[`, k)
  got <- do.call(cpp(routine), c(unname(do.call(S, col(1))), unname(do.call(S, col(2))),
                                 list(...)))
  expect_record_elements(got, col(3), x = col(1), y = col(2))
}

# The same for a unary routine: rows are list(x, want).
check_unary_table <- function(routine, rows, ...) {
  col <- function(k) lapply(rows, `[[`, k)
  got <- do.call(cpp(routine), c(unname(do.call(S, col(1))), list(...)))
  expect_record_elements(got, col(2), x = col(1))
}

pair_routines <- c(outer(c("spanset_spanset", "spanset_intvl", "intvl_spanset", "intvl_intvl"),
                         c("union", "intersect", "setdiff"), paste, sep = "_"))
