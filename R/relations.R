# Element-wise relations into logical vectors.

#' Within and overlaps tests
#'
#' `span_within()` tests, element by element, whether `x` lies inside `y`:
#' every span of `x` inside one span of `y`. `span_overlaps()` tests whether
#' `x` and `y` share any time.
#'
#' `x` and `y` may be span sets or interval vectors (lubridate or ivs) in any
#' pairing; `span_within()` also takes date-time points as `x`. Their sizes must be
#' equal or one of them must be 1 (vctrs' recycling rule). A missing element on
#' either side gives `NA`; otherwise an empty element on either side gives
#' `FALSE`.
#'
#' @param x For `span_within()`: a span set, an interval vector (lubridate
#'   `Interval` or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`)
#'   of points. For `span_overlaps()`: a span set or an interval vector.
#' @param y A span set ([spanset()]) or an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @param bounds `"[]"` (the default) compares spans as closed sets, so spans
#'   that touch overlap and a point on the edge of a span lies within it;
#'   `"()"` compares them as open sets, so spans must share time of positive
#'   length to overlap, an instant overlaps nothing, and a point or instant
#'   must lie strictly inside a span to be within it.
#' @return A logical vector of the common size of `x` and `y`.
#' @seealso [set_semantics] for how every verb reads closed and open spans.
#' @name span_within
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' office <- spanset(t("09:00"), t("17:00"))
#'
#' span_within(t(c("08:00", "09:00", "12:00")), office)
#' span_within(t(c("08:00", "09:00", "12:00")), office, bounds = "()")
#' span_within(spanset(t("10:00"), t("11:00")), office)
span_within <- function(x, y, bounds = "[]") {
  call <- environment()
  check_choice(bounds, c("[]", "()"), "bounds", call)
  p <- pair_operands(x, y, c("spanset", "intvl", "point"), c("spanset", "intvl"), call)
  a <- p$x
  b <- p$y
  routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_within_rec_cpp(a$rec, b$rec, bounds),
    spanset_intvl = spanset_intvl_within_rec_cpp(a$rec, b$start, b$span, bounds),
    intvl_spanset = intvl_spanset_within_rec_cpp(a$start, a$span, b$rec, bounds),
    intvl_intvl = intvl_intvl_within_cpp(a$start, a$span, b$start, b$span, bounds),
    point_spanset = point_spanset_within_rec_cpp(a$x, b$rec, bounds),
    point_intvl = point_intvl_within_cpp(a$x, b$start, b$span, bounds)
  ), environment())
}

#' @rdname span_within
#' @export
#' @examples
#'
#' meetings <- spanset(t(c("08:00", "16:30", "17:00")), t(c("09:00", "18:00", "18:00")))
#' span_overlaps(meetings, office)
#' span_overlaps(meetings, office, bounds = "()")
span_overlaps <- function(x, y, bounds = "[]") {
  call <- environment()
  check_choice(bounds, c("[]", "()"), "bounds", call)
  p <- pair_operands(x, y, set_kinds, set_kinds, call)
  a <- p$x
  b <- p$y
  routine(switch(p$pairing,
    spanset_spanset = spanset_spanset_overlaps_rec_cpp(a$rec, b$rec, bounds),
    spanset_intvl = spanset_intvl_overlaps_rec_cpp(a$rec, b$start, b$span, bounds),
    intvl_spanset = intvl_spanset_overlaps_rec_cpp(a$start, a$span, b$rec, bounds),
    intvl_intvl = intvl_intvl_overlaps_cpp(a$start, a$span, b$start, b$span, bounds)
  ), environment())
}
