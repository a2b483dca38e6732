# The set verbs obey set algebra exactly: their results are in normal form, so
# they chain. Laws hold element by element on random span sets from one
# generator (instants, touching and repeated ends, infinite ends, NA and empty
# elements; see rand_set_elements()), with no exceptions.

law_n <- 3000

# A normal-form element: spans sorted, each ending before the next starts.
is_normal_el <- function(el) {
  if (ref_is_na(el)) return(TRUE)
  s <- ref_starts(el)
  e <- ref_ends(el)
  all(s <= e) && all(e[-length(e)] < s[-1])
}
expect_normal <- function(v, label) {
  bad <- which(!vapply(unS(rec_of(v)), is_normal_el, logical(1)))
  expect(length(bad) == 0,
         sprintf("%s: element %s not in normal form: %s", label, bad[1],
                 paste(deparse(unS(rec_of(v))[[bad[1]]]), collapse = "")))
}

# Each element squashed on its own: the normal form of the same time, built by
# code the set verbs do not share.
normal_of <- function(x) span_squash_by(x, as.list(seq_along(x)))

# The normal form without its isolated instants.
drop_instants <- function(x) {
  els <- lapply(unS(rec_of(normal_of(x))), function(el) {
    if (ref_is_na(el)) return(NA)
    keep <- ref_starts(el) < ref_ends(el)
    ref_spans(ref_starts(el)[keep], ref_ends(el)[keep])
  })
  new_spanset_record(do.call(S, els), "UTC")
}

# x, missing wherever y is.
missing_with <- function(x, y) {
  x[is.na(vctrs::field(y, "size"))] <- NA
  x
}

rand_ss <- function(n = law_n) new_spanset_record(do.call(S, rand_set_elements(n)), "UTC")

expect_same_sets <- function(got, want, label) {
  g <- unS(rec_of(got))
  w <- unS(rec_of(want))
  bad <- which(!vapply(seq_along(w), function(i) identical(g[[i]], w[[i]]), logical(1)))
  expect(length(g) == length(w) && length(bad) == 0,
         sprintf("%s fails on %d of %d elements; first at %d: got %s, want %s", label,
                 length(bad), length(w), bad[1], paste(deparse(g[[bad[1]]]), collapse = ""),
                 paste(deparse(w[[bad[1]]]), collapse = "")))
}

test_that("every set verb returns normal form", {
  set.seed(16)
  x <- rand_ss()
  y <- rand_ss()
  results <- list(
    union = span_union(x, y), intersect = span_intersect(x, y),
    intersect_open = span_intersect(x, y, bounds = "()"), setdiff = span_setdiff(x, y),
    complement = span_complement(x), invert = span_invert(x), sift = span_sift(x)
  )
  for (nm in names(results)) expect_normal(results[[nm]], nm)
})

test_that("set laws hold on random span sets", {
  set.seed(1616)
  x <- rand_ss()
  y <- rand_ss()
  z <- rand_ss()
  u <- span_union
  i <- span_intersect
  io <- function(a, b) span_intersect(a, b, bounds = "()")
  whole <- SS(c(-Inf, Inf))
  laws <- list(
    "union commutes" = list(u(x, y), u(y, x)),
    "intersect commutes" = list(i(x, y), i(y, x)),
    "open intersect commutes" = list(io(x, y), io(y, x)),
    "union associates" = list(u(u(x, y), z), u(x, u(y, z))),
    "intersect associates" = list(i(i(x, y), z), i(x, i(y, z))),
    "open intersect associates" = list(io(io(x, y), z), io(x, io(y, z))),
    "union idempotent" = list(u(x, x), normal_of(x)),
    "intersect idempotent" = list(i(x, x), normal_of(x)),
    "sift idempotent" = list(span_sift(span_sift(x)), span_sift(x)),
    "(x - y) | (x & y) = x" = list(u(span_setdiff(x, y), i(x, y)), missing_with(normal_of(x), y)),
    "complement twice drops isolated instants" =
      list(span_complement(span_complement(x)), drop_instants(x)),
    "sift drops isolated instants" = list(span_sift(x), drop_instants(x)),
    "x | complement(x) is the whole line" =
      list(u(x, span_complement(x)), missing_with(whole[rep(1, law_n)], x)),
    "whole line - x = complement(x)" = list(span_setdiff(whole, x), span_complement(x)),
    "open intersect = closed intersect without instants" = list(io(x, y), span_sift(i(x, y))),
    "union reads only the time covered" = list(u(x, y), u(normal_of(x), normal_of(y))),
    "intersect reads only the time covered" = list(i(x, y), i(normal_of(x), normal_of(y))),
    "setdiff reads only the time covered" =
      list(span_setdiff(x, y), span_setdiff(normal_of(x), normal_of(y))),
    "complement reads only the time covered" =
      list(span_complement(x), span_complement(normal_of(x))),
    "invert reads only the time covered" = list(span_invert(x), span_invert(normal_of(x)))
  )
  for (nm in names(laws)) expect_same_sets(laws[[nm]][[1]], laws[[nm]][[2]], nm)

  # invert fills the element out to its first start and last end
  hull <- spanset(span_start(x), span_end(x))
  filled <- !is.na(vctrs::field(x, "size")) & vctrs::field(x, "size") > 0
  expect_same_sets(u(x, span_invert(x))[filled], hull[filled], "x | invert(x) is the hull")

  ok_or_na <- function(v, label) {
    expect(all(v | is.na(v)), sprintf("%s fails on %d elements", label, sum(!v, na.rm = TRUE)))
  }
  empty_x <- vctrs::field(x, "size") %in% 0L
  ok_or_na(span_within(x, u(x, y)) | empty_x, "within(x, union(x, y))")
  expect_identical(span_overlaps(x, y), span_overlaps(y, x))
  expect_identical(span_overlaps(x, y, bounds = "()"), span_overlaps(y, x, bounds = "()"))
  ok_or_na(span_length(u(x, y)) <= span_length(x) + span_length(y), "length of a union")
})

test_that("squash of a vector is the fold of union over it", {
  set.seed(161)
  for (k in 1:300) {
    v <- rand_ss(sample(1:5, 1))
    # from the empty set, so that a lone element is put in normal form too
    folded <- Reduce(span_union, lapply(seq_along(v), function(j) v[j]), SS(numeric(0)))
    expect_same_sets(span_squash(v), folded, "squash = fold of union")
  }
})

test_that("interval operands give what their spans give", {
  skip_if_not_installed("lubridate")
  set.seed(61)
  x <- rand_ss(500)
  one <- rand_one(500, grid = c(-Inf, 0:12, Inf))
  one <- lapply(one, function(e) if (ref_is_na(e) || all(is.finite(e))) e else NA)
  iv_ss <- new_spanset_record(do.call(S, one), "UTC")
  iv <- lubridate::interval(span_start(iv_ss), span_end(iv_ss))
  verbs <- list(union = span_union, intersect = span_intersect,
                intersect_open = function(a, b) span_intersect(a, b, bounds = "()"),
                setdiff = span_setdiff)
  for (nm in names(verbs)) {
    f <- verbs[[nm]]
    expect_same_sets(f(x, iv), f(x, iv_ss), paste(nm, "spanset, interval"))
    expect_same_sets(f(iv, x), f(iv_ss, x), paste(nm, "interval, spanset"))
  }
})

test_that("chained verbs: the cases that once went wrong", {
  d <- span_setdiff(SS(c(0, 10)), SS(c(5, 5, 20, 30)))
  expect_identical(rec_of(d), S(c(0, 10)))
  expect_true(span_within(SS(c(5, 6)), d))
  expect_identical(rec_of(span_complement(d)), S(c(-Inf, 0, 10, Inf)))
  expect_identical(rec_of(span_invert(d)), S(numeric(0)))
  # an instant of x far from y survives, whatever else x holds
  expect_identical(rec_of(span_setdiff(SS(c(1, 1, 5, 6), c(1, 1)), SS(c(10, 20)))),
                   S(c(1, 1, 5, 6), c(1, 1)))
  expect_identical(rec_of(span_intersect(SS(c(0, 5)), SS(c(5, 5, 5, 8)))), S(c(5, 5)))
  # an instant has length 0 wherever it lies
  inst <- SS(c(Inf, Inf), c(0, 1, Inf, Inf), c(-Inf, -Inf, -Inf, 0))
  expect_identical(span_length(inst), c(0, 1, Inf))
  expect_identical(span_lengths(inst), list(0, c(1, 0), c(0, Inf)))
})

test_that("the set semantics decide instants and ends", {
  rows <- list(
    # verb, x, y, want
    list(span_setdiff, c(0, 10), c(0, 10), numeric(0)),
    list(span_setdiff, c(0, 10), c(0, 4), c(4, 10)),
    list(span_setdiff, c(0, 0, 4, 4), c(0, 4), c(0, 0, 4, 4)),
    list(span_setdiff, c(0, 4, 4, 4), c(0, 4), numeric(0)),
    list(span_setdiff, c(0, 2, 3, 3, 5, 9), c(1, 4, 5, 5), c(0, 1, 5, 9)),
    list(span_intersect, c(0, 5, 5, 10), c(2, 8), c(2, 8)),
    list(span_union, c(0, 5, 5, 10), numeric(0), c(0, 10)),
    list(span_union, c(3, 3, 7, 7), c(3, 7), c(3, 7)),
    list(span_complement, c(3, 3), NULL, c(-Inf, Inf)),
    list(span_complement, c(0, 1, 3, 3, 5, 6), NULL, c(-Inf, 0, 1, 5, 6, Inf)),
    list(span_invert, c(0, 1, 3, 3, 5, 6), NULL, c(1, 5)),
    list(span_invert, c(3, 3, 5, 6), NULL, c(3, 5)),
    list(span_sift, c(0, 1, 1, 1, 3, 3), NULL, c(0, 1))
  )
  for (r in rows) {
    args <- if (is.null(r[[3]])) list(SS(r[[2]])) else list(SS(r[[2]]), SS(r[[3]]))
    expect_identical(rec_of(do.call(r[[1]], args)), S(r[[4]]),
                     label = paste(deparse(r[[2]]), deparse(r[[3]])))
  }
})
