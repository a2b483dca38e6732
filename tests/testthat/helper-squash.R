# Plain R squash, used as the reference the native routines must match.
# Elements are in the form S() takes: NA, numeric(0) or c(s1, e1, s2, e2, ...).

is_na_el <- function(e) length(e) == 1 && is.na(e)

# Sort by start then end, then merge spans that overlap or touch.
ref_merge <- function(s, e) {
  o <- order(s, e)
  s <- s[o]
  e <- e[o]
  out <- c(s[1], e[1])
  for (i in seq_along(s)[-1]) {
    last <- length(out)
    if (out[last] >= s[i]) {
      out[last] <- max(out[last], e[i])
    } else {
      out <- c(out, s[i], e[i])
    }
  }
  out
}

ref_squash <- function(els, na_rm) {
  if (!length(els)) return(numeric(0))
  na <- vapply(els, is_na_el, TRUE)
  if (all(na) || (any(na) && !na_rm)) return(NA)
  v <- as.double(unlist(els[!na]))
  if (!length(v)) return(numeric(0))
  m <- matrix(v, nrow = 2)
  ref_merge(m[1, ], m[2, ])
}

ref_range <- function(a, b) if (is.na(a) || is.na(b)) NA else c(min(a, b), max(a, b))

# Random inputs drawn half from a small grid, so that ties, touching spans,
# duplicates, instants and infinities turn up often, and half from fractions,
# so that every digit of a value's bit pattern varies.
grid_values <- c(-Inf, 0:30, Inf)

rand_values <- function(m, grid = grid_values) {
  ifelse(runif(m) < 0.5, sample(grid, m, replace = TRUE), round(runif(m, 0, 30), 4))
}

rand_spanset <- function(n) {
  els <- lapply(seq_len(n), function(i) {
    u <- runif(1)
    if (u < 0.1) return(NA)
    if (u < 0.2) return(numeric(0))
    sort(rand_values(2 * sample(1:4, 1)))
  })
  do.call(S, els)
}

rand_pair <- function(n, second) {
  pick <- function(v) ifelse(runif(n) < 0.08, NA, rand_values(n, v))
  list(start = pick(grid_values), second = pick(second))
}

# One entry per input kind: the two routines, how to subset an input, how to
# read its elements in S() form, and a random generator.
squash_kinds <- function() {
  pair_kind <- function(whole, by, norm, second) list(
    whole = function(x, na_rm) cpp(whole)(x$start, x$second, na_rm),
    by = function(x, groups, na_rm) cpp(by)(x$start, x$second, groups, na_rm),
    sub = function(x, i) lapply(x, `[`, i),
    els = function(x) Map(norm, x$start, x$second),
    gen = function(n) rand_pair(n, second)
  )
  list(
    spanset = list(
      whole = function(x, na_rm) with_rec(cpp("spanset_squash_cpp"), x, na_rm),
      by = function(x, groups, na_rm) with_rec(cpp("spanset_squash_by_cpp"), x, groups, na_rm),
      sub = function(x, i) lapply(x, `[`, i),
      els = unS,
      gen = rand_spanset
    ),
    intvl = pair_kind("intvl_squash_cpp", "intvl_squash_by_cpp", ref_intvl,
                      c(-Inf, Inf, -5:5, -0)),
    range = pair_kind("range_squash_cpp", "range_squash_by_cpp", ref_range, grid_values)
  )
}

# Interval or range input written as a two-column table of (start, second).
pairs_of <- function(...) {
  v <- c(...)
  list(start = as.double(v[c(TRUE, FALSE)]), second = as.double(v[c(FALSE, TRUE)]))
}
