# Plain R references for the reshaping verbs: squash with at_least and gap,
# pad and filter. Elements are read in the form S() writes them.

# A span-set vector from the squash generator: NA and empty elements,
# instants, touching ends and infinite ends all turn up often.
rand_ss <- function(n) new_spanset_record(rand_spanset(n), "UTC")

# The elements of a span-set vector one by one, each of size 1.
elements_of <- function(x) lapply(seq_along(x), function(i) x[i])

# Time covered by every element: the fold of the closed intersection, after
# the NA rule of squash (an empty vector is empty).
ref_all <- function(x, na_rm) {
  na <- is.na(x)
  if (length(x) == 0) return(SS(numeric(0)))
  if (all(na) || (any(na) && !na_rm)) return(SS(NA))
  # squashed, for the normal form of a single element
  span_squash(Reduce(span_intersect, elements_of(x[!na])))
}

# Time covered by at least k elements: the union, over every k of them, of
# what those k have in common.
ref_at_least <- function(x, k, na_rm) {
  na <- is.na(x)
  if (length(x) == 0) return(SS(numeric(0)))
  if (all(na) || (any(na) && !na_rm)) return(SS(NA))
  x <- x[!na]
  if (k > length(x)) return(SS(numeric(0)))
  sets <- combn(length(x), k, function(i) Reduce(span_intersect, elements_of(x[i])), simplify = FALSE)
  span_squash(do.call(c, sets))
}

# The covered pieces of an element, with spans that overlap or touch joined.
ref_covered <- function(el) if (ref_count(el) == 0) el else ref_merge(ref_starts(el), ref_ends(el))

ref_pad <- function(el, before, after) {
  if (ref_is_na(el) || ref_count(el) == 0) return(el)
  p <- ref_covered(el)
  s <- ref_starts(p)
  e <- ref_ends(p)
  s2 <- s - before
  e2 <- e + after
  keep <- s2 <= e2 & !(s == e & before + after < 0)
  if (!any(keep)) return(numeric(0))
  ref_merge(s2[keep], e2[keep])
}

ref_filter <- function(el, lo, hi) {
  if (ref_is_na(el) || ref_count(el) == 0) return(el)
  p <- ref_covered(el)
  s <- ref_starts(p)
  e <- ref_ends(p)
  len <- ifelse(s == e, 0, e - s)
  keep <- len >= lo & len <= hi
  ref_spans(s[keep], e[keep])
}

# The stretches covered by at least k of the closed spans [s, e], through
# counts at every end point and between neighbouring ones; for long vectors,
# where the subsets would be too many.
ref_depth <- function(s, e, k) {
  p <- sort(unique(c(s, e)))
  ss <- sort(s)
  es <- sort(e)
  at_point <- findInterval(p, ss) - findInterval(p, es, left.open = TRUE)
  after <- findInterval(p, ss) - findInterval(p, es)
  out <- numeric(0)
  i <- 1
  while (i <= length(p)) {
    if (at_point[i] < k) {
      i <- i + 1
      next
    }
    first <- i
    while (i < length(p) && after[i] >= k) i <- i + 1
    out <- c(out, p[first], p[i])
    i <- i + 1
  }
  out
}
