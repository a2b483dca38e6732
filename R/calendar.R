# Calendars: windows that recur on the local clock, and time per local
# calendar period.

#' Recurring windows in local time
#'
#' `span_recurring()` builds schedules such as working hours, opening hours
#' or shifts: for each row, one span per day from `start` to `end` on the
#' chosen weekdays, from the local time `from` to the local time `to` in the
#' time zone `tzone`.
#'
#' Each window begins on one of the days from `start` to `end` (both
#' included) whose ISO weekday is in `days`, at the local time `from`. It ends
#' at `to` on the same day when `to` is later than `from`, and at `to` on the
#' next day otherwise, so `from = "22:00", to = "06:00"` is a night shift and
#' `from = to` a window of 24 hours. `"24:00"` (or 86400 seconds) is the
#' midnight that ends the day. The spans of an element are joined where they
#' touch, so consecutive 24-hour windows make one span.
#'
#' Windows are measured on the clock, not by the hour: a window from 00:00 to
#' 06:00 on a day when the clocks go forward at 02:00 lasts 5 hours, and on a
#' day when they go back, 7.
#'
#' @section Times the clocks skip or show twice:
#' A local time that does not exist on a day, because the clocks skip it
#' (summer time begins; in some zones midnight itself, as in
#' America/Sao_Paulo on 2018-11-04; or a whole day, as 30 December 2011 in
#' Pacific/Apia), follows `nonexistent`:
#' * `"roll-forward"` (the default): the first instant after the gap, when
#'   the clocks resume;
#' * `"roll-backward"`: the last whole second before the gap;
#' * `"NA"`: the element becomes missing;
#' * `"error"`: an error that names the row and the local time.
#'
#' A local time that occurs twice, because the clocks go back, follows
#' `ambiguous`: `"earliest"` (the default, the first of the two instants),
#' `"latest"`, `"NA"` or `"error"`. Both rules apply alike to the start and the
#' end of a window. The names and meanings are those of the clock package's
#' `nonexistent` and `ambiguous` arguments (at the precision of seconds).
#' A window that lies wholly inside a skipped stretch becomes an instant.
#'
#' @param from,to Local times of day at which windows begin and end:
#'   `"HH:MM"` or `"HH:MM:SS"` strings from `"00:00"` to `"24:00"`, or
#'   seconds after midnight as numbers, `difftime` or hms values.
#' @param start,end `Date`s: the first and last day on which a window begins,
#'   both included. `start` after `end` gives an empty element.
#' @param days ISO weekdays on which windows begin, 1 (Monday) to 7 (Sunday):
#'   one integer vector for all rows, or a list with one vector per row (a
#'   list column such as a tibble holds, `vctrs::list_of()`, too). A data
#'   frame is refused.
#' @param tzone The time zone of the local times, a single string; `""` is
#'   the session's time zone: `TZ` when set (a zone name, or the
#'   `":America/New_York"` form), else the system's. A session zone the time
#'   zone database does not know, such as a POSIX rule string
#'   (`"EST5EDT,M3.2.0,M11.1.0"`), is refused: set `TZ` to a zone name.
#' @param nonexistent,ambiguous What a local time that does not exist or that
#'   occurs twice becomes; see the section above.
#' @param except Holidays: the local days on which no window begins, as
#'   `Date`s for every row, or a list with one `Date` vector per row (a list
#'   column or `vctrs::list_of()` too). A window that began the day before
#'   still runs into a holiday, as a night shift does. Any holiday source
#'   serves once it gives `Date`s, such as `as.Date(timeDate::holidayNYSE())`
#'   or a hand-made vector. A missing date among them gives a missing
#'   element, as a missing weekday does.
#' @return A span-set vector in `tzone`, one element per row. `from`, `to`,
#'   `start`, `end` and a list `days` are recycled to a common size by vctrs'
#'   rule; a missing value in any of them gives a missing element.
#' @seealso [span_by_period()] to cut span sets at day, week or month
#'   boundaries; [set_semantics].
#' @export
#' @examples
#' # Weekday office hours for two weeks in Berlin
#' office <- span_recurring("09:00", "17:00",
#'   as.Date("2024-03-25"), as.Date("2024-04-05"),
#'   days = 1:5, tzone = "Europe/Berlin")
#' office
#' span_length(office) / 3600
#'
#' # A night shift across the change to summer time lasts 7 hours, not 8
#' night <- span_recurring("22:00", "06:00", as.Date("2024-03-30"),
#'   as.Date("2024-03-30"), tzone = "Europe/Berlin")
#' span_length(night) / 3600
#'
#' # Different weekdays per row, and what a skipped midnight becomes
#' span_recurring("00:00", "01:00", as.Date("2018-11-03"), as.Date("2018-11-05"),
#'   days = list(1:7, 6:7), tzone = "America/Sao_Paulo")
#' span_recurring("00:00", "01:00", as.Date("2018-11-04"), as.Date("2018-11-04"),
#'   tzone = "America/Sao_Paulo", nonexistent = "NA")
#'
#' # Holidays: Good Friday and Easter Monday in Berlin, by hand
#' easter <- as.Date(c("2024-03-29", "2024-04-01"))
#' span_recurring("09:00", "17:00", as.Date("2024-03-25"), as.Date("2024-04-05"),
#'   days = 1:5, tzone = "Europe/Berlin", except = easter)
#'
#' # ... or from a holiday calendar, such as the New York Stock Exchange's
#' if (requireNamespace("timeDate", quietly = TRUE)) {
#'   nyse <- as.Date(timeDate::holidayNYSE(2024))
#'   trading <- span_recurring("09:30", "16:00", as.Date("2024-01-01"),
#'     as.Date("2024-12-31"), days = 1:5, tzone = "America/New_York",
#'     except = nyse)
#'   span_size(trading) # trading days in 2024
#' }
span_recurring <- function(from, to, start, end, days = 1:7, tzone = "UTC",
                           nonexistent = "roll-forward", ambiguous = "earliest", except = NULL) {
  call <- environment()
  for (arg in c("from", "to", "start", "end")) {
    if (eval(call("missing", as.name(arg)))) {
      abort_arg(sprintf("`%s` is absent but must be supplied.", arg), call)
    }
  }
  check_string(tzone, "tzone", call)
  check_tzone_known(tzone, "tzone", call)
  check_choice(nonexistent, c("roll-forward", "roll-backward", "NA", "error"), "nonexistent", call)
  check_choice(ambiguous, c("earliest", "latest", "NA", "error"), "ambiguous", call)
  from <- time_of_day(from, "from", call)
  to <- time_of_day(to, "to", call)
  start <- date_arg(start, "start", call)
  end <- date_arg(end, "end", call)
  # A list column (vctrs' list_of, as tibbles hold them) is a list of
  # weekday vectors like any other; a data frame is a table, not weekdays.
  if (inherits(days, "vctrs_list_of")) {
    days <- unclass(days)
    attr(days, "ptype") <- NULL
  }
  if ((is.list(days) && is.object(days)) || (!is.list(days) && !is_weekdays(days))) {
    abort_arg(sprintf("`days` must be ISO weekday numbers (1 = Monday to 7 = Sunday) or a list of them, not %s.",
                      describe(days)), call)
  }
  except <- except_arg(except, call)
  sizes <- list(from = from, to = to, start = start, end = end)
  if (is.list(days) && !is.object(days)) sizes$days <- days
  if (is.list(except)) sizes$except <- except
  # Our own rule rather than vctrs::vec_size_common(), whose message names
  # the first argument instead of the one that does not fit.
  n <- check_sizes(lengths(sizes), call)
  zone <- zone_name(tzone, call)
  rec <- routine_errors(
    span_recurring_cpp(from, to, start, end, days, n, zone, nonexistent, ambiguous, except),
    call
  )
  new_spanset_record(rec, tzone)
}

is_weekdays <- function(x) (is.numeric(x) && !is.object(x)) || is_unspecified(x)

# Holidays as days since 1970-01-01: one vector of Dates for every row, or a
# list with one per row (a list column or vctrs' list_of too).
except_arg <- function(x, call) {
  if (is.null(x)) return(numeric())
  if (inherits(x, "vctrs_list_of")) {
    x <- unclass(x)
    attr(x, "ptype") <- NULL
  }
  one <- function(v, arg) {
    if (is.null(v) || is_unspecified(v)) return(v)
    if (!inherits(v, "Date") || !(is.double(v) || is.integer(v))) {
      hint <- if (inherits(v, c("POSIXct", "POSIXlt", "timeDate"))) {
        " Convert them with `as.Date()`."
      } else {
        ""
      }
      abort_arg(sprintf("`%s` must be Dates, or a list of Dates with one vector per row, not %s.%s",
                        arg, describe(v), hint), call)
    }
    as.double(unclass(v))
  }
  if (is.list(x) && !is.object(x)) {
    # The routine reads each row's Dates as they are; only their kind is
    # checked here, and the first that is not Dates named.
    ok <- vapply(x, function(v) is.null(v) || is_unspecified(v) ||
                   (inherits(v, "Date") && (is.double(v) || is.integer(v))), NA)
    if (!all(ok)) {
      i <- which(!ok)[[1]]
      one(x[[i]], sprintf("except[[%d]]", i))
    }
    return(x)
  }
  one(x, "except")
}

# Times of day as seconds after midnight; strings are parsed natively, where
# a bad one can be named by its position.
time_of_day <- function(x, arg, call) {
  if (inherits(x, "difftime")) {
    x <- as.double(x, units = "secs")
  } else if (!(is.character(x) || is.numeric(x) || is_unspecified(x)) || (is.object(x) && !is.character(x))) {
    abort_arg(sprintf('`%s` must be times of day ("HH:MM", "HH:MM:SS" or seconds after midnight), not %s.',
                      arg, describe(x)), call)
  }
  routine_errors(time_of_day_cpp(unclass(x), arg), call)
}

date_arg <- function(x, arg, call) {
  if (is_unspecified(x)) return(rep(NA_real_, length(x)))
  if (!inherits(x, "Date") || !(is.double(x) || is.integer(x))) {
    hint <- if (inherits(x, c("POSIXct", "POSIXlt"))) " Convert date-times with `as.Date()`." else ""
    abort_arg(sprintf("`%s` must be a Date vector, not %s.%s", arg, describe(x), hint), call)
  }
  as.double(unclass(x))
}

# The zone database has no name for "", the session's zone: ask R for it.
# `TZ` may hold more than a name: ":Area/City" (the C library's form for a
# zone file) is that zone, and a file path under a zoneinfo directory names
# its zone too. A POSIX rule string such as "EST5EDT,M3.2.0,M11.1.0" has no
# rules the database can give; computing in UTC instead would label UTC
# results as local times, so it is refused.
zone_name <- function(tzone, call) {
  if (!identical(tzone, "")) return(tzone)
  tz <- Sys.timezone()
  # R itself reads an unknown session zone as UTC.
  if (is.na(tz) || !nzchar(tz)) return("UTC")
  name <- sub("^:", "", tz)
  name <- sub("^.*/zoneinfo/", "", name)
  if (nzchar(name) && tzone_known(name)) return(name)
  from <- if (nzchar(Sys.getenv("TZ"))) "the `TZ` environment variable" else "the system"
  abort_arg(sprintf(paste0(
    '`tzone` is "", the session\'s time zone, which %s gives as "%s": no zone the time zone ',
    'database knows, so its rules can\'t be read. Set `TZ` to a zone name, such as ',
    '`Sys.setenv(TZ = "America/New_York")`, or pass `tzone` by name.'), from, tz), call)
}

# The routines' messages name the argument and position already; they reach
# the user as the verb's own argument errors.
routine_errors <- function(expr, call) {
  tryCatch(expr, error = function(e) {
    if (inherits(e, "rlang_error")) stop(e)
    abort_arg(conditionMessage(e), call)
  })
}

#' Time per calendar period
#'
#' `span_by_period()` cuts each element of `x` at the boundaries of local
#' calendar periods (hours, days, weeks, months, ...) and returns one row per
#' element and period that it touches, with the element's time inside that
#' period: the building block of "busy hours per person per day" or "billable
#' time per month".
#'
#' Periods are closed-open: a period holds its start but not its end, which
#' belongs to the next period. A span that ends exactly at midnight gives no
#' row for the next day, and an instant at midnight belongs to the day that it
#' begins. The pieces of an element are closed spans, as every span set, so
#' two pieces of one span touch at the boundary between them; their lengths
#' add up to [span_length()] of the element and their union is the element.
#'
#' Periods follow the local clock in `tzone`, so a day lasts 23, 24 or 25
#' hours. A period whose local start the clocks skip begins when they resume
#' (the day of 2018-11-04 in America/Sao_Paulo begins at 01:00); one whose
#' local start occurs twice begins, for days and longer periods, at the first
#' of the two instants (as `nonexistent = "roll-forward"` and
#' `ambiguous = "earliest"` in [span_recurring()]). Periods shorter than a
#' day begin at each of the two instants: the hour the clocks repeat when
#' they go back is two periods of an hour, so 2024-11-03 in America/New_York
#' has 25 hours, as `lubridate::floor_date()` counts them, and no quarter hour
#' lasts 75 minutes. Periods that the clocks skip entirely, such as the hour
#' from 02:00 on the day summer time begins, hold no time and give no rows.
#'
#' Missing and empty elements give no rows. Spans that reach `-Inf` or `Inf`
#' have no period; intersect them with a finite window first (see
#' [span_intersect()]).
#'
#' @param x A span set ([spanset()]) or an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @param unit The length of the periods: `"hour"`, `"day"`, `"week"`,
#'   `"month"`, `"quarter"` or `"year"` (plurals are accepted), or a number of
#'   minutes or hours such as `"15 mins"` or `"6 hours"`, counted from each
#'   local midnight (the last period of a day is shorter when the day is not
#'   a multiple of them).
#' @param tzone The time zone of the calendar, a single string; `NULL` (the
#'   default) takes the time zone of `x`, and `""` is the session's zone, read
#'   as in [span_recurring()].
#' @param week_start The ISO weekday on which weeks begin, 1 (Monday, the
#'   default) to 7 (Sunday), as lubridate's `week_start`. Only used with
#'   `unit = "week"`.
#' @return A data frame with one row per element of `x` and period that it
#'   touches, in the order of the elements and then of time: `key` (integer
#'   position in `x`), `period` (`POSIXct` start of the period, in `tzone`),
#'   `spans` (a span-set vector: the element's time in that period, in normal
#'   form) and `length` (seconds, as [span_length()]).
#' @seealso [span_recurring()]; [set_semantics].
#' @export
#' @examples
#' t <- function(s) as.POSIXct(s, tz = "Europe/Berlin")
#' x <- c(spanset(t("2024-03-29 20:00"), t("2024-04-01 02:00")),
#'   spanset(t("2024-04-02 09:00"), t("2024-04-03 00:00")), NA)
#' p <- span_by_period(x)
#' p
#' # hours per day, with the 23-hour day of the change to summer time
#' p$length / 3600
#' span_by_period(x[1], "6 hours")
#' span_by_period(x, "week", week_start = 7)
span_by_period <- function(x, unit = "day", tzone = NULL, week_start = 1) {
  call <- environment()
  o <- operand(x, "x", set_kinds, call)
  u <- period_unit(unit, call)
  check_tzone_arg(tzone, call)
  check_week_start(week_start, call)
  if (is.null(tzone)) tzone <- o$tzone
  a <- o$args
  if (o$kind == "intvl") a <- list(rec = as_spanset_intvl_rec_cpp(a$start, a$span))
  zone <- zone_name(tzone, call)
  res <- routine_errors(
    spanset_by_period_cpp(a$rec, zone, u$kind, u$step,
                          as.integer(week_start)),
    call
  )
  res$period <- .POSIXct(res$period, tz = tzone)
  res$spans <- new_spanset_record(res$spans, tzone)
  structure(res, class = "data.frame", row.names = .set_row_names(length(res$key)))
}

check_week_start <- function(week_start, call) {
  if (!(is.numeric(week_start) && length(week_start) == 1L && !is.na(week_start) &&
        week_start %in% 1:7)) {
    abort_arg(sprintf("`week_start` must be a weekday number from 1 (Monday) to 7 (Sunday), not %s.",
                      if (is.numeric(week_start) && length(week_start) == 1L) format(week_start) else describe(week_start)),
              call)
  }
  invisible(week_start)
}

# A unit as the routine reads it: a kind and, for sub-day periods and
# months, a step (seconds or months). `seconds` also admits seconds and
# minutes on their own and numbers of seconds, which rounding can use but
# cutting into periods has no call for.
period_unit <- function(unit, call, seconds = FALSE) {
  check_string(unit, "unit", call)
  u <- tolower(trimws(unit))
  named <- list(
    hour = c("seconds", 3600), hours = c("seconds", 3600),
    day = c("day", 1), days = c("day", 1),
    week = c("week", 1), weeks = c("week", 1),
    month = c("month", 1), months = c("month", 1),
    quarter = c("month", 3), quarters = c("month", 3),
    year = c("month", 12), years = c("month", 12)
  )
  if (seconds) {
    named <- c(named, list(
      sec = c("seconds", 1), secs = c("seconds", 1), second = c("seconds", 1), seconds = c("seconds", 1),
      min = c("seconds", 60), mins = c("seconds", 60), minute = c("seconds", 60), minutes = c("seconds", 60)
    ))
  }
  if (u %in% names(named)) {
    v <- named[[u]]
    return(list(kind = v[[1]], step = as.double(v[[2]])))
  }
  counted <- c("min", "mins", "minute", "minutes", "hour", "hours",
               if (seconds) c("sec", "secs", "second", "seconds"))
  m <- regmatches(u, regexec("^([0-9]+) *([a-z]+)$", u))[[1]]
  if (length(m) == 3L && m[[3]] %in% counted) {
    k <- as.double(m[[2]])
    per <- if (startsWith(m[[3]], "min")) 60 else if (startsWith(m[[3]], "sec")) 1 else 3600
    secs <- k * per
    if (k >= 1 && secs <= 86400 && secs >= if (seconds) 1 else 60) {
      return(list(kind = "seconds", step = secs))
    }
  }
  finer <- if (seconds) "seconds, minutes" else "minutes"
  named_units <- if (seconds) '"second", "minute", "hour"' else '"hour"'
  abort_arg(sprintf(
    paste0('`unit` must be %s, "day", "week", "month", "quarter", "year" or a number of ',
           '%s or hours of at most a day such as "15 mins" or "6 hours", not "%s".'),
    named_units, finer, unit), call)
}
