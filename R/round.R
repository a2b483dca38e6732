# Rounding the ends of spans to whole local units of time.

round_kinds <- c("spanset", "intvl", "point")

#' Round spans to whole units of local time
#'
#' `span_round()` moves the start and the end of every span of every element
#' of `x` to a boundary of local clock units in `tzone`: quarter hours,
#' hours, days, weeks or months. `direction = "out"` widens each span to the
#' whole units it touches (billing in started quarter hours), `"in"` narrows
#' it to the whole units inside it (the full days of a stay), and
#' `"nearest"` moves each end to the closer boundary.
#'
#' * `"out"`: the start goes to the boundary at or before it, the end to the
#'   boundary at or after it.
#' * `"in"`: the start goes to the boundary at or after it, the end to the
#'   boundary at or before it.
#' * `"nearest"`: each end goes to the nearer of the boundaries around it in
#'   elapsed time (the middle of a 23-hour day lies 11 hours 30 minutes
#'   after its start); an end halfway between two goes to the later one.
#'
#' A time on a boundary stays where it is in every direction. The ends
#' agree with lubridate's `floor_date()` (rounding down),
#' `ceiling_date(change_on_boundary = FALSE)` (rounding up, its default for
#' date-times) and `round_date()` (nearest, halfway going up), with three
#' exceptions, where lubridate's ceiling passes over a boundary that its own
#' `floor_date()` gives: a time in the hour the clocks repeat, which rounds up
#' to the second showing of a boundary here, not to one after the repeated
#' stretch; the moment the clocks resume after a skipped boundary, which is a
#' boundary here and stays; and counts that do not divide their unit (see
#' below), whose last step ends with the hour or minute here. `round_date()`
#' follows its ceiling in those places; releases of lubridate before 1.9.5
#' also measure halfway on the clock rather than in elapsed time.
#'
#' Boundaries are those of [span_by_period()]: they follow the local clock in
#' `tzone`, so a day lasts 23, 24 or 25 hours. A day, week or month whose
#' local start the clocks skip begins when they resume, and one whose start
#' occurs twice begins at the first of the two instants. Units shorter than a
#' day begin at each moment the clocks show a boundary: in the hour repeated
#' when the clocks go back, 01:00 is a boundary twice, and each quarter hour
#' lasts 15 minutes. A boundary the clocks skip is the moment they resume.
#'
#' A number of units (`"15 mins"`, `"2 hours"`, `"10 secs"`) counts from the
#' start of the smallest clock unit that holds one of them, as lubridate's
#' `floor_date()` does: seconds from the start of each minute, minutes from
#' the start of each hour, hours from midnight. Where the count does not
#' divide that unit, its last step is shorter: `"7 mins"` gives boundaries at
#' 00, 07, ..., 56 minutes past each hour. Steps longer than an hour, such as
#' `"90 mins"`, count from midnight, as in [span_by_period()].
#'
#' Spans that round to nothing, their start now after their end (under
#' `"in"`, a span inside one unit; under `"nearest"`, never), are dropped. A
#' span may round to an instant, which stays: under `"in"` a span across one
#' boundary and shorter than a unit either side becomes that boundary.
#' Spans that come to touch or overlap are joined, so every element is in
#' normal form. An element whose spans all drop is empty; missing elements
#' stay missing, and ends at `-Inf` or `Inf` stay where they are.
#'
#' Date-time points take part as instants: under `"out"` each becomes the
#' unit that holds it (an instant if on a boundary), under `"in"` an empty
#' element unless it lies on a boundary.
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate `Interval`
#'   or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`) of points;
#'   see [spanset()].
#' @param unit The unit to round to: `"second"`, `"minute"`, `"hour"`,
#'   `"day"`, `"week"`, `"month"`, `"quarter"` or `"year"` (plurals are
#'   accepted), or a number of seconds, minutes or hours of at most a day,
#'   such as `"15 mins"`, `"10 secs"` or `"6 hours"`; see above.
#' @param tzone The time zone of the clock, a single string; `NULL` (the
#'   default) takes the time zone of `x`, and `""` is the session's zone, read
#'   as in [span_recurring()].
#' @param direction `"out"` (the default), `"in"` or `"nearest"`; see above.
#' @param week_start The ISO weekday on which weeks begin, 1 (Monday, the
#'   default) to 7 (Sunday), as lubridate's `week_start`. Only used with
#'   `unit = "week"`.
#' @return A span-set vector of the size of `x`, in the time zone of `x`
#'   whatever `tzone` is, each element in normal form.
#' @seealso [span_by_period()] to cut span sets at the same boundaries;
#'   [span_pad()] to widen spans by a length of time.
#' @export
#' @examples
#' t <- function(s) as.POSIXct(s, tz = "Europe/Berlin")
#' calls <- spanset(t(c("2024-03-04 09:05", "2024-03-04 09:20", "2024-03-04 11:52")),
#'                  t(c("2024-03-04 09:14", "2024-03-04 09:31", "2024-03-04 12:01")))
#'
#' # billed in started quarter hours: the first two calls now meet
#' span_round(span_squash(calls), "15 mins")
#' span_round(calls, "15 mins")
#' span_round(calls, "15 mins", direction = "nearest")
#'
#' # the whole days of a stay, on the hotel's clock
#' stay <- spanset(t("2024-03-29 15:00"), t("2024-04-02 11:00"))
#' span_round(stay, "day", direction = "in")
#' span_round(stay, "day", tzone = "America/New_York", direction = "in")
#'
#' # a stay inside one day leaves nothing; NA stays NA
#' span_round(c(spanset(t("2024-03-04 10:00"), t("2024-03-04 12:00")), NA),
#'            "day", direction = "in")
#'
#' # the hours around two points in time, across the change to summer time
#' span_round(t(c("2024-03-31 01:30", "2024-03-31 03:30")), "hour")
span_round <- function(x, unit, tzone = NULL, direction = "out", week_start = 1) {
  call <- environment()
  o <- operand(x, "x", round_kinds, call)
  if (missing(unit)) abort_arg("`unit` is absent but must be supplied.", call)
  u <- period_unit(unit, call, seconds = TRUE)
  check_tzone_arg(tzone, call)
  check_choice(direction, c("out", "in", "nearest"), "direction", call)
  check_week_start(week_start, call)
  zone <- zone_name(if (is.null(tzone)) o$tzone else tzone, call)
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = a$rec,
    intvl = as_spanset_intvl_rec_cpp(a$start, a$span),
    point = as_spanset_point_rec_cpp(a$x)
  ), call)
  res <- routine_errors(
    spanset_round_cpp(rec, zone, u$kind, u$step, direction, as.integer(week_start)),
    call
  )
  new_spanset_record(res, o$tzone)
}
