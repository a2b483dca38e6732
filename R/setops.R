# Element-wise set algebra. Each verb checks its arguments, then makes one
# call to the routine for its operand kinds: the normal-form ("exact")
# routines wherever a span set takes part. Intervals alone are single spans,
# whose plain routines already give results in normal form.

set_kinds <- c("spanset", "intvl")

#' Union, intersection and differences of span sets
#'
#' Element by element, `span_union()` gives the time covered by either
#' operand, `span_intersect()` the time covered by both, `span_setdiff()`
#' the time of `x` outside `y`, and `span_symdiff()` the time covered by
#' exactly one of them.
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
#' inside a span of `y`. `span_symdiff(x, y)` is
#' `span_union(span_setdiff(x, y), span_setdiff(y, x))`, computed in one pass:
#' it keeps the ends where the two operands meet, so spans that only touch
#' come out joined, and an instant stays unless a span of the other operand
#' strictly contains it (an instant both hold stays as well).
#' [set_semantics] sets out what each verb does with ends and instants, and
#' what open bounds change.
#'
#' @param x,y Span sets ([spanset()]) or interval vectors (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @param bounds `span_intersect()` only (`span_union()`, `span_setdiff()`
#'   and `span_symdiff()` take no `bounds`): how spans meet. `"[]"` (the default) treats spans as
#'   closed, so two spans that only touch intersect in an instant and
#'   instants inside or on the edge of the other operand are kept; `"()"`
#'   treats them as open, so only overlaps of positive length are kept. For
#'   the others, [span_sift()] of the result drops its isolated instants.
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

#' @rdname span_union
#' @export
#' @examples
#' # the time of exactly one of them; ends where they meet stay
#' span_symdiff(x, y)
#' # spans that only touch are each the other's difference, so they join
#' span_symdiff(spanset(t("09:00"), t("12:00")), spanset(t("12:00"), t("13:00")))
span_symdiff <- function(x, y) {
  p <- pair_operands(x, y, set_kinds, set_kinds, environment())
  a <- p$x
  b <- p$y
  rec <- routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_symdiff_cpp(a$rec, b$rec),
    spanset_intvl = spanset_intvl_symdiff_cpp(a$rec, b$start, b$span),
    intvl_spanset = intvl_spanset_symdiff_cpp(a$start, a$span, b$rec),
    intvl_intvl = intvl_intvl_symdiff_cpp(a$start, a$span, b$start, b$span)
  ), environment())
  new_spanset_record(rec, p$tzone)
}

#' Complement, gaps and instants
#'
#' `span_complement()` gives, for each element, the parts of the whole time
#' line (from `-Inf` to `Inf`) that it does not cover; the ends of its spans
#' stay in the result. With `within`, it gives the parts of the window that
#' the element does not cover. `span_invert()` gives the gaps between consecutive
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
#' `span_complement(x, within = w)` is `span_intersect(span_complement(x), w)`,
#' computed in one pass. As in the complement, the ends of `x`'s spans stay,
#' also where `x` covers the window up to one of its ends: the complement of
#' `[09:00, 17:00]` within `[09:00, 17:00]` is the two instants at 09:00 and
#' 17:00. `span_setdiff(w, x)` leaves such instants out (and differs at an
#' open end too, see [set_semantics]); `span_sift()` of either drops every
#' isolated instant, after which the two agree.
#'
#' @param x A span set ([spanset()]) or an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @param within `NULL` (the default) for the whole time line, or the window
#'   of each element: a span set or an interval vector, recycled against `x`
#'   (equal sizes, or one of them 1). A missing window gives a missing
#'   element, an empty one an empty element. The result takes the time zone
#'   of `x`, or of `within` when `x` is in local time.
#' @param on_hole What `span_invert()` makes of an empty element: `"hole"`
#'   (the default) keeps it empty, `"inf"` turns it into the whole time line,
#'   `"na"` into a missing element. Interval elements are never empty.
#' @return A span-set vector of the size of `x` (with `within`, the common
#'   size of the two), in its time zone, each element in normal form.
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
#' # inside working hours only
#' hours <- spanset(t("08:00"), t("18:00"))
#' span_complement(x, within = hours)
span_complement <- function(x, within = NULL) {
  if (!is.null(within)) {
    return(complement_within(x, within, environment()))
  }
  o <- operand(x, "x", set_kinds, environment())
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_complement_exact_cpp(a$rec),
    intvl = intvl_complement_rec_cpp(a$start, a$span)
  ), environment())
  new_spanset_record(rec, o$tzone)
}

# One pass instead of a complement and an intersection: the whole-line
# complement of a many-span element would be built only to be cut down again.
complement_within <- function(x, within, call) {
  p <- pair_operands(x, within, set_kinds, set_kinds, call, y_arg = "within")
  a <- p$x
  b <- p$y
  rec <- routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_complement_within_cpp(a$rec, b$rec),
    spanset_intvl = spanset_intvl_complement_within_cpp(a$rec, b$start, b$span),
    intvl_spanset = intvl_spanset_complement_within_cpp(a$start, a$span, b$rec),
    intvl_intvl = intvl_intvl_complement_within_cpp(a$start, a$span, b$start, b$span)
  ), call, y = "within")
  new_spanset_record(rec, p$tzone)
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

#' The hull of each element
#'
#' `span_hull()` gives, for each element, one span from its first start to its
#' last end: the least span that holds all of its time, gaps and all.
#'
#' A missing element stays missing and an empty element stays empty; an
#' element of one span, and an interval, is its own hull. Together with
#' [span_invert()], the gaps inside the hull, it splits an element into its
#' extent and what the extent holds besides it.
#'
#' @param x A span set ([spanset()]) or an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @return A span-set vector of the size of `x`, in its time zone, each
#'   element a single span, empty or missing.
#' @seealso [span_invert()] for the gaps inside the hull, [span_squash()] for
#'   the union of a whole vector.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' day <- span_union(spanset(t("09:00"), t("11:00")), spanset(t("13:00"), t("17:00")))
#' x <- c(day, span_setdiff(day, day), NA)
#' span_hull(x)
#' # the hull less the gaps is the element again
#' span_setdiff(span_hull(day), span_invert(day))
span_hull <- function(x) {
  o <- operand(x, "x", set_kinds, environment())
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_hull_cpp(a$rec),
    intvl = intvl_hull_cpp(a$start, a$span)
  ), environment())
  new_spanset_record(rec, o$tzone)
}
