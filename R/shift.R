# Moving span sets in time.

#' Shift span sets in time
#'
#' `span_shift()` moves every span of every element of `x` by `by`: later for
#' a positive shift, earlier for a negative one.
#'
#' A shift in seconds, a `difftime` or a lubridate `Duration` is exact time:
#' every start and end moves by the same number of seconds. Ends at `-Inf` or
#' `Inf` stay there. A lubridate `Period` is calendar time instead: each start
#' and end is moved on the clock of the time zone of `x`, so that
#' `lubridate::days(1)` gives the same wall-clock times one day later, also
#' across a change of the clocks, when that day is 23 or 25 hours long.
#'
#' Calendar arithmetic can land on a local time that does not exist. A time
#' in the hour skipped when clocks go forward moves on to the moment they do
#' (02:30 becomes 03:00 in Berlin), so that spans keep their order and cover
#' every wall-clock time of the new day that they covered before; lubridate's
#' own arithmetic would give `NA` there. A date past the end of a month
#' becomes the last day of that month at the same time of day, as with
#' `lubridate::add_with_rollback()`: 31 January plus one month is 29 February
#' (or 28). A span that ends up with its start after its end (from 30
#' January 12:00 to 31 January 10:00 plus one month) is read with the two
#' swapped, as [spanset()] reads it with `on_reversed = "swap"`. A local time that occurs twice, in the
#' hour repeated when clocks go back, is read as the first of the two.
#'
#' Each result element is in normal form (see [set_semantics]): shifting
#' keeps spans in order, and spans that come to meet are joined, which for an
#' exact shift can only happen where rounding closes a very small gap.
#'
#' @param x A span set ([spanset()]) or a lubridate `Interval` vector.
#' @param by The shift: a number of seconds, a `difftime`, a lubridate
#'   `Duration`, text such as `"-30 mins"` or a lubridate `Period`. Recycled against `x` by vctrs' rule
#'   (equal sizes, or one of them of size 1). An `NA` shift gives a missing
#'   element; an infinite or `NaN` shift is an error.
#' @return A span-set vector of the common size of `x` and `by`, in the time
#'   zone of `x`. Missing elements stay missing and empty elements empty.
#' @seealso [set_semantics] for the normal form of the results.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- span_union(spanset(t("09:00"), t("10:00")), spanset(t("13:00"), t("15:00")))
#' x <- c(x, NA)
#' span_shift(x, 30 * 60)
#' span_shift(x[1], as.difftime(c(-1, 1), units = "hours"))
#'
#' if (requireNamespace("lubridate", quietly = TRUE)) {
#'   # the same wall-clock time the next day, across the change to summer time
#'   meeting <- spanset(as.POSIXct("2024-03-30 09:00", tz = "Europe/Berlin"),
#'     as.POSIXct("2024-03-30 10:00", tz = "Europe/Berlin"))
#'   span_shift(meeting, lubridate::days(1))
#'   span_shift(meeting, lubridate::ddays(1))
#' }
span_shift <- function(x, by) {
  call <- environment()
  o <- operand(x, "x", set_kinds, call)
  if (missing(by)) abort_arg("`by` is absent but must be supplied.", call)
  period <- isS4(by) && inherits(by, "Period")
  secs <- if (period) NULL else shift_seconds(by, call)
  nby <- length(by)
  if (o$n != nby && o$n != 1L && nby != 1L) {
    abort_arg(sprintf("Can't recycle `x` (size %d) to match `by` (size %d).", o$n, nby), call,
              class = c("vctrs_error_incompatible_size", "vctrs_error_incompatible", "vctrs_error"))
  }
  a <- o$args
  rec <- if (period) {
    shift_by_period(o, by, call)
  } else {
    routine(switch(o$kind,
      spanset = spanset_shift_cpp(a$rec, secs),
      intvl = intvl_shift_cpp(a$start, a$span, secs)
    ), environment())
  }
  new_spanset_record(rec, o$tzone)
}

# A shift as seconds, NA where it is missing; infinite and NaN shifts refused.
shift_seconds <- function(by, call) {
  secs <- duration_arg(by, "by", call, period = TRUE)
  bad <- which(!is.finite(secs) & !is.na(secs) | is.nan(secs))
  if (length(bad)) {
    abort_arg(sprintf("`by[%d]` is %s, but a shift must be a finite length of time or NA.",
                      bad[[1]], format(secs[[bad[[1]]]])), call)
  }
  secs
}

# Calendar shifts run on the local clock of the vector's time zone, span end
# by span end; the moved spans are then merged again element by element,
# since spans that were apart can come to meet where the day is shorter, and
# month ends folded onto one day can leave them out of order.
shift_by_period <- function(o, by, call) {
  if (!requireNamespace("timechange", quietly = TRUE)) {
    abort_arg("Shifting by a lubridate Period needs the timechange package.", call)
  }
  a <- o$args
  rec <- if (o$kind == "intvl") as_spanset_intvl_rec_cpp(a$start, a$span) else a$rec
  n <- max(o$n, length(by))
  if (o$n == 0L || length(by) == 0L) n <- 0L
  idx <- rep_len(seq_len(max(o$n, 1L)), n)
  # Every span with the position of its element, in element order.
  spans <- spanset_unnest_rec_cpp(rec, "UTC", "keep", TRUE)
  size <- spans$size[!duplicated(spans$key)]
  keep <- !is.na(spans$start)
  st0 <- as.double(spans$start)[keep]
  en0 <- as.double(spans$end)[keep]
  first <- c(0L, cumsum(ifelse(is.na(size), 0L, size)))
  size <- size[idx]
  by <- by[rep_len(seq_along(by), n)]
  by_na <- is.na(by)
  size[by_na] <- NA_integer_
  k <- ifelse(is.na(size), 0L, size)
  key <- rep.int(seq_len(n), k)
  # The spans of element idx[i] are first[idx[i]] + 1 .. first[idx[i]] + k[i].
  at <- first[idx][key] + sequence(k)
  st <- st0[at]
  en <- en0[at]
  p <- by[key]
  st <- period_add(st, p, o$tzone)
  en <- period_add(en, p, o$tzone)
  rec <- range_squash_runs_cpp(st, en, seq_along(st), k, FALSE)
  # A run of length 0 comes back missing; only missing elements should be.
  rec$size[which(!is.na(size) & size == 0L)] <- 0L
  rec
}

# Adds periods `p` to date-time seconds `v` on the clock of zone `tz`. Only
# finite values move: the ends of the time line stay where they are.
period_add <- function(v, p, tz) {
  fin <- which(is.finite(v))
  if (!length(fin)) return(v)
  p <- p[fin]
  moved <- timechange::time_add(
    .POSIXct(v[fin], tz = tz),
    year = p@year, month = p@month, day = p@day,
    hour = p@hour, minute = p@minute, second = p@.Data,
    roll_month = "preday", roll_dst = c("boundary", "pre")
  )
  v[fin] <- as.double(moved)
  v
}
