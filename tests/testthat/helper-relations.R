# Plain R references for the relations, and shorthands for running one set of
# elements through every routine that can take them.
#
# Elements are written as in S(): NA, numeric(0) (empty) or c(s1, e1, s2, e2, ...).

is_na_el <- function(e) length(e) == 1 && is.na(e)

spans_of <- function(e) matrix(as.double(e), nrow = 2)

# x within y. Each span [b, c] of x is tried against the first span of y that
# does not end before b, and against no other: the ends of a valid element
# never decrease, so that is the span a forward pass lands on.
ref_within1 <- function(x, y, closed) {
  if (is_na_el(x) || is_na_el(y)) return(NA)
  if (!length(x) || !length(y)) return(FALSE)
  xm <- spans_of(x)
  ym <- spans_of(y)
  for (k in seq_len(ncol(xm))) {
    b <- xm[1, k]
    c <- xm[2, k]
    j <- which(ym[2, ] >= b)[1]
    if (is.na(j)) return(FALSE)
    d <- ym[1, j]
    e <- ym[2, j]
    ok <- if (!closed && b == c) d < b && c < e else d <= b && c <= e
    if (!ok) return(FALSE)
  }
  TRUE
}

# x overlaps y: some pair of spans shares time (a point, when closed; more
# than a point, when open).
ref_overlaps1 <- function(x, y, closed) {
  if (is_na_el(x) || is_na_el(y)) return(NA)
  if (!length(x) || !length(y)) return(FALSE)
  xm <- spans_of(x)
  ym <- spans_of(y)
  lo <- outer(xm[1, ], ym[1, ], pmax)
  hi <- outer(xm[2, ], ym[2, ], pmin)
  any(if (closed) hi >= lo else hi > lo)
}

# Element-wise over two lists of elements, with R's recycling.
ref_relate <- function(rel, xs, ys, closed) {
  f <- switch(rel, within = ref_within1, overlaps = ref_overlaps1)
  n <- if (!length(xs) || !length(ys)) 0L else max(length(xs), length(ys))
  xs <- rep_len(xs, n)
  ys <- rep_len(ys, n)
  vapply(seq_len(n), function(i) f(xs[[i]], ys[[i]], closed), logical(1))
}

# One-span elements as (start, span). With `flip`, a finite span is written
# from its end with a negative length, and the whole line as (+Inf, -Inf).
intvl_of <- function(els, flip = FALSE) {
  st <- sp <- rep(NA_real_, length(els))
  for (i in seq_along(els)) {
    e <- els[[i]]
    if (is_na_el(e)) next
    stopifnot(length(e) == 2)
    a <- e[1]
    b <- e[2]
    if (a == b) {
      st[i] <- a; sp[i] <- 0
    } else if (is.infinite(a) && is.infinite(b)) {
      if (flip) { st[i] <- b; sp[i] <- a } else { st[i] <- a; sp[i] <- b }
    } else if (is.infinite(b) || (!flip && is.finite(a))) {
      st[i] <- a; sp[i] <- b - a
    } else {
      st[i] <- b; sp[i] <- a - b
    }
  }
  list(st, sp)
}

points_of <- function(els) {
  vapply(els, function(e) {
    if (is_na_el(e)) return(NA_real_)
    stopifnot(length(e) == 2, e[1] == e[2])
    e[1]
  }, numeric(1))
}

# The operand kinds a list of elements can be written as.
kinds_of <- function(els, side) {
  one <- all(vapply(els, function(e) is_na_el(e) || length(e) == 2, logical(1)))
  inst <- one && all(vapply(els, function(e) is_na_el(e) || e[1] == e[2], logical(1)))
  c("spanset", if (one) c("intvl", "intvl_flip"), if (inst && side == "x") "point")
}

operand_args <- function(kind, els) {
  switch(kind,
    spanset = unname(do.call(S, els)),
    intvl = intvl_of(els),
    intvl_flip = intvl_of(els, flip = TRUE),
    point = list(points_of(els))
  )
}

# Calls the routine for relation `rel` with x and y written as the given kinds.
relate_as <- function(rel, xk, yk, xs, ys, bounds) {
  name <- paste(sub("_flip", "", xk), sub("_flip", "", yk), rel, "cpp", sep = "_")
  do.call(cpp(name), c(operand_args(xk, xs), operand_args(yk, ys), list(bounds)))
}

# The results of every routine that can take xs and ys, named by pairing.
relate_all <- function(rel, xs, ys, bounds) {
  out <- list()
  for (xk in kinds_of(xs, "x")) {
    if (xk == "point" && rel != "within") next
    for (yk in kinds_of(ys, "y")) {
      out[[paste(xk, yk)]] <- relate_as(rel, xk, yk, xs, ys, bounds)
    }
  }
  out
}

# Every pairing agrees with `expected`; failures name the pairing.
expect_all_pairings <- function(rel, xs, ys, bounds, expected, label = "") {
  res <- relate_all(rel, xs, ys, bounds)
  for (p in names(res)) {
    expect_identical(res[[p]], expected, label = paste0(rel, " ", p, " ", bounds, " ", label))
  }
}

# A random valid span-set element on a coarse grid, so that shared ends,
# touching spans and instants come up often.
rand_grid <- c(-Inf, 0:8, Inf)
rand_el <- function(max_spans = 3, grid = rand_grid) {
  r <- runif(1)
  if (r < 0.07) return(NA)
  if (r < 0.13) return(numeric(0))
  k <- sample.int(max_spans, 1)
  prob <- ifelse(is.finite(grid), 1, 0.3)
  sort(sample(grid, 2 * k, replace = TRUE, prob = prob))
}
rand_els <- function(n, ...) lapply(seq_len(n), function(i) rand_el(...))

# One span or NA (never empty), and instants or NA.
rand_one <- function(n, grid = rand_grid) {
  lapply(seq_len(n), function(i) {
    if (runif(1) < 0.07) return(NA)
    sort(sample(grid, 2, replace = TRUE))
  })
}
rand_instants <- function(n, grid = rand_grid) {
  lapply(seq_len(n), function(i) if (runif(1) < 0.07) NA else rep(sample(grid, 1), 2))
}
