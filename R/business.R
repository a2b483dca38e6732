# Business time: moving along a schedule, and measuring time inside it.

#' Move and measure along a schedule
#'
#' `span_advance()` answers "when is 4 working hours after this ticket was
#' opened?": the instant at which `by` of time inside the span set `within`
#' has passed after `x`. `span_elapsed()` answers "how many working hours did
#' it take?": the seconds of `within` between `from` and `to`.
#'
#' Only time inside `within` counts; its gaps (nights, weekends, holidays) are
#' passed over as if the clock stood still. From a point outside `within` the
#' time starts at the next opening, so `by = 0` gives `x` itself when it lies
#' inside `within` and the next opening otherwise: the "when do we open next"
#' question. A negative `by` goes back in time, from `x` or, from a point
#' outside, from the last closing before it.
#'
#' A move ends as early as it can: 8 hours from 09:00 in a 09:00-17:00 day is
#' 17:00 that day, not 09:00 the next working day. Going back, the start of a
#' span is reached likewise.
#'
#' When `within` runs out first (`by` is more time than `within` holds after
#' `x`, or before it for a negative `by`, or there is no opening after `x`)
#' the result is `NA`. A `within` that ends at `Inf` never runs out going
#' forward, nor one that starts at `-Inf` going back; an instant at `Inf` or
#' `-Inf` holds no time, as [span_length()] says, so it does neither.
#'
#' `span_elapsed()` is the inverse of `span_advance()`:
#' `span_elapsed(x, span_advance(x, d, within), within)` is `d` for every `d`
#' of either sign that does not run out. It is negative when `to` is before
#' `from`, and 0 when both lie in the same gap of `within` or `within` is
#' empty.
#'
#' Both cost the logarithm of the number of spans in `within` per point: a
#' schedule of 20 years of working days serves a million points in under
#' twice the time [span_within()] takes to test them.
#'
#' @param x,from,to Date-time points (`POSIXct`, `POSIXlt` or `Date`, read as
#'   midnight UTC).
#' @param by The time to move by: a number of seconds, a `difftime`, a
#'   lubridate `Duration` or text such as `"4 hours"`; negative goes back. It must be finite; `NA` gives
#'   `NA`.
#' @param within The schedule: a span set ([spanset()], typically from
#'   [span_recurring()]) or an interval vector (lubridate `Interval` or ivs).
#' @param bounds Whether a point exactly at an opening or a closing of
#'   `within` lies inside it: `"[]"` (the default) says yes, so `by = 0`
#'   gives a point at a closing time back; `"()"` says no, so `by = 0` gives
#'   the next opening. Under `"()"` an instant of `within` (such as a window
#'   that [span_recurring()] finds wholly inside a skipped hour) holds no open
#'   time, so it is no opening either: `by = 0` passes it by, from before it
#'   as from on it, and gives the start of the next span of positive length
#'   (`NA` when there is none). Only `by = 0` can tell the two apart.
#' @return `span_advance()`: a `POSIXct` vector in the time zone of `x`.
#'   `span_elapsed()`: a double vector of seconds. Their size is the common
#'   size of the arguments by vctrs' rule (equal sizes, or size 1); a missing
#'   point, duration or element of `within` gives `NA`.
#' @seealso [span_recurring()] to build schedules with holidays.
#' @export
#' @examples
#' ny <- "America/New_York"
#' hours <- span_recurring("09:00", "17:00", as.Date("2024-03-04"),
#'   as.Date("2024-03-15"), days = 1:5, tzone = ny)
#' t <- function(s) as.POSIXct(s, tz = ny)
#'
#' # 4 working hours after tickets opened on Friday afternoon and at night
#' opened <- t(c("2024-03-08 15:00", "2024-03-11 22:30"))
#' span_advance(opened, 4 * 3600, hours)
#'
#' # when do we open next? (the summer-time change on Sunday 10 March passes
#' # unseen: openings stay at 09:00 on the clock)
#' span_advance(t("2024-03-09 12:00"), 0, hours)
#'
#' # working hours a ticket took
#' span_elapsed(t("2024-03-08 15:00"), t("2024-03-11 11:30"), hours) / 3600
#'
#' # the end of a day is reached, not skipped; "()" treats closing as closed
#' span_advance(t("2024-03-04 09:00"), 8 * 3600, hours)
#' span_advance(t("2024-03-04 17:00"), 0, hours, bounds = "()")
span_advance <- function(x, by, within, bounds = "[]") {
  call <- environment()
  check_choice(bounds, c("[]", "()"), "bounds", call)
  o <- operand(x, "x", "point", call)
  if (missing(by)) abort_arg("`by` is absent but must be supplied.", call)
  secs <- advance_seconds(by, "by", call)
  w <- schedule_operand(within, call)
  check_sizes(c(x = o$n, by = length(secs), within = w$n), call)
  res <- routine(point_spanset_advance_cpp(o$args$x, w$rec, secs, bounds),
                 call, y = "within")
  .POSIXct(res, tz = o$tzone)
}

#' @rdname span_advance
#' @export
span_elapsed <- function(from, to, within) {
  call <- environment()
  f <- operand(from, "from", "point", call)
  t <- operand(to, "to", "point", call)
  w <- schedule_operand(within, call)
  check_sizes(c(from = f$n, to = t$n, within = w$n), call)
  routine(point_spanset_elapsed_cpp(f$args$x, t$args$x, w$rec), call,
          x = "within")
}

# A schedule as the parts of a span-set record; interval vectors are one
# span per element.
schedule_operand <- function(within, call) {
  o <- operand(within, "within", set_kinds, call)
  a <- o$args
  if (o$kind == "intvl") a <- list(rec = as_spanset_intvl_rec_cpp(a$start, a$span))
  list(rec = a$rec, n = o$n)
}

# Durations as seconds with missing values kept (an NA move gives an NA
# point), any form a length of time takes; infinite ones are refused.
advance_seconds <- function(x, arg, call) {
  # Plain numbers that are all there and finite (a sum that stays finite
  # says so in one pass) are seconds as they are; the general reader would
  # take several passes over a million of them to say the same.
  if ((is.double(x) || is.integer(x)) && !is.object(x) && !anyNA(x) && (is.integer(x) || is.finite(sum(x)))) {
    return(as.double(x))
  }
  secs <- duration_arg(x, arg, call)
  bad <- which(is.infinite(secs) | is.nan(secs))
  if (length(bad)) {
    i <- bad[[1]]
    abort_arg(sprintf("`%s[%d]` is %s, but must be a finite length of time or NA.", arg, i, format(secs[[i]])), call)
  }
  secs
}
