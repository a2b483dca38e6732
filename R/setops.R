# Element-wise set algebra. Each verb checks its arguments, then makes one
# call to the routine for its operand kinds: the normal-form ("exact")
# routines wherever a span set takes part. Intervals alone are single spans,
# whose plain routines already give results in normal form.

set_kinds <- c("spanset", "intvl")

#' Union, intersection and difference of span sets
#'
#' Element by element, `span_union()` gives the time covered by either
#' operand, `span_intersect()` the time covered by both, and `span_setdiff()`
#' the time of `x` outside `y`.
#'
#' Both operands may be span sets or interval vectors (lubridate or ivs), in any
#' pairing. Their sizes must be equal or one of them must be 1 (vctrs'
#' recycling rule); a size-0 operand with a size-1 operand gives size 0. A
#' missing element on either side gives a missing element, also against an
#' empty one. The result takes the time zone of `x`, or of `y` when `x` is in
#' local time.
#'
#' Spans are closed, and each element is read as the time it covers. Every
#' result element is in normal form: its spans sorted, with spans that overlap
#' or touch joined and an instant kept only where no span covers it.
#' `span_setdiff()` removes only the inside of each span of `y`: the ends of
#' `y`'s spans stay in the result, so `[1, 10]` minus `[3, 4]` is
#' `[1, 3], [4, 10]`, and an instant of `x` stays unless it lies strictly
#' inside a span of `y`. [set_semantics] sets out what each verb does with
#' ends and instants, and what open bounds change.
#'
#' @param x,y Span sets ([spanset()]) or interval vectors (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @param bounds `span_intersect()` only (`span_union()` and `span_setdiff()`
#'   take no `bounds`): how spans meet. `"[]"` (the default) treats spans as
#'   closed, so two spans that only touch intersect in an instant and
#'   instants inside or on the edge of the other operand are kept; `"()"`
#'   treats them as open, so only overlaps of positive length are kept. For
#'   the other two, [span_sift()] of the result drops its isolated instants.
#' @return A span-set vector of the common size of `x` and `y`, each element
#'   in normal form.
#' @seealso [set_semantics] for the set semantics of every verb.
#' @name span_union
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- spanset(t(c("09:00", "13:00")), t(c("12:00", "17:00")))
#' y <- spanset(t("11:00"), t("14:00"))
#'
#' span_union(x, y)
span_union <- function(x, y) {
  p <- pair_operands(x, y, set_kinds, set_kinds, environment())
  a <- p$x
  b <- p$y
  rec <- routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_union_exact_cpp(a$rec, b$rec),
    spanset_intvl = spanset_intvl_union_exact_cpp(a$rec, b$start, b$span),
    intvl_spanset = intvl_spanset_union_exact_cpp(a$start, a$span, b$rec),
    intvl_intvl = intvl_intvl_union_rec_cpp(a$start, a$span, b$start, b$span)
  ), environment())
  new_spanset_record(rec, p$tzone)
}

#' @rdname span_union
#' @export
#' @examples
#' span_intersect(x, y)
#' # spans that only touch meet in an instant unless bounds are open
#' span_intersect(x, spanset(t("12:00"), t("13:00")))
#' span_intersect(x, spanset(t("12:00"), t("13:00")), bounds = "()")
span_intersect <- function(x, y, bounds = "[]") {
  call <- environment()
  check_choice(bounds, c("[]", "()"), "bounds", call)
  p <- pair_operands(x, y, set_kinds, set_kinds, call)
  a <- p$x
  b <- p$y
  rec <- routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_intersect_exact_cpp(a$rec, b$rec, bounds),
    spanset_intvl = spanset_intvl_intersect_exact_cpp(a$rec, b$start, b$span, bounds),
    intvl_spanset = intvl_spanset_intersect_exact_cpp(a$start, a$span, b$rec, bounds),
    intvl_intvl = intvl_intvl_intersect_rec_cpp(a$start, a$span, b$start, b$span, bounds)
  ), environment())
  new_spanset_record(rec, p$tzone)
}

#' @rdname span_union
#' @export
#' @examples
#' span_setdiff(x, y)
span_setdiff <- function(x, y) {
  p <- pair_operands(x, y, set_kinds, set_kinds, environment())
  a <- p$x
  b <- p$y
  rec <- routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_setdiff_exact_cpp(a$rec, b$rec),
    spanset_intvl = spanset_intvl_setdiff_exact_cpp(a$rec, b$start, b$span),
    intvl_spanset = intvl_spanset_setdiff_exact_cpp(a$start, a$span, b$rec),
    intvl_intvl = intvl_intvl_setdiff_rec_cpp(a$start, a$span, b$start, b$span)
  ), environment())
  new_spanset_record(rec, p$tzone)
}

#' Complement, gaps and instants
#'
#' `span_complement()` gives, for each element, the parts of the whole time
#' line (from `-Inf` to `Inf`) that it does not cover; the ends of its spans
#' stay in the result. `span_invert()` gives the gaps between consecutive
#' spans of each element: its complement within its own extent, so an element
#' of one span has no gaps. `span_sift()` drops isolated instants (spans whose
#' start equals their end, not on the edge of another span).
#'
#' Each element is read as the time it covers, and each result element is in
#' normal form (spans sorted, apart, with touching ones joined). Closed spans
#' cannot leave out a single point, so an isolated instant has no effect on
#' the complement (the complement of an instant is the whole time line) and
#' splits no gap of `span_invert()`. Missing elements stay missing. An element
#' left without spans is empty.
#'
#' @param x A span set ([spanset()]) or an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @param on_hole What `span_invert()` makes of an empty element: `"hole"`
#'   (the default) keeps it empty, `"inf"` turns it into the whole time line,
#'   `"na"` into a missing element. Interval elements are never empty.
#' @return A span-set vector of the size of `x`, in its time zone, each
#'   element in normal form.
#' @seealso [set_semantics] for the set semantics of every verb.
#' @name span_complement
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' day <- span_union(spanset(t("09:00"), t("11:00")), spanset(t("13:00"), t("17:00")))
#' x <- c(day, as_spanset(t("12:00")), NA)
#' x
#'
#' span_complement(x)
span_complement <- function(x) {
  o <- operand(x, "x", set_kinds, environment())
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_complement_exact_cpp(a$rec),
    intvl = intvl_complement_rec_cpp(a$start, a$span)
  ), environment())
  new_spanset_record(rec, o$tzone)
}

#' @rdname span_complement
#' @export
#' @examples
#' span_invert(x)
#' # the instant has no gaps, and sifting leaves it empty
#' span_invert(span_sift(x), on_hole = "inf")
span_invert <- function(x, on_hole = "hole") {
  call <- environment()
  check_choice(on_hole, c("hole", "inf", "na"), "on_hole", call)
  o <- operand(x, "x", set_kinds, call)
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_invert_exact_cpp(a$rec, on_hole),
    intvl = intvl_invert_rec_cpp(a$start, a$span, on_hole)
  ), environment())
  new_spanset_record(rec, o$tzone)
}

#' @rdname span_complement
#' @export
#' @examples
#' span_sift(x)
span_sift <- function(x) {
  o <- operand(x, "x", set_kinds, environment())
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_sift_exact_cpp(a$rec),
    intvl = intvl_sift_rec_cpp(a$start, a$span)
  ), environment())
  new_spanset_record(rec, o$tzone)
}
