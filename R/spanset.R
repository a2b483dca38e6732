# The span-set vector class: a vctrs record whose fields are what the
# native routines read and write. An element of at most one span, the
# commonest kind by far, takes no R vector of its own: its span is kept in
# the flat double fields "start" and "end" (NA for NA and empty elements)
# and both list fields hold NULL there. Only elements of two or more spans
# have their starts and ends as vectors in the lists "starts" and "ends"
# (and NA in the flat fields). "size" is NA, 0 or the number of spans. A
# list of NULLs is one allocation (the routines give one list for both
# fields when no element needs it), so a vector of n one-span elements
# costs little more than two double vectors, and R's collector has nothing
# per element to trace. Every field has one entry per element, so vctrs slices,
# combines, sorts and matches elements through them as for any record.

new_spanset <- function(size = integer(), start = double(), end = double(), starts = list(),
                        ends = list(), tzone = "") {
  vctrs::new_rcrd(
    list(size = size, start = start, end = end, starts = starts, ends = ends),
    tzone = tzone,
    class = "chronoset_spanset"
  )
}

# Wraps a record returned by a routine: the class's own five fields, or the
# three-part record ("size", "starts", "ends") of the routines that keep
# that form, which is converted.
new_spanset_record <- function(rec, tzone) {
  if (length(rec) != 5L) rec <- spanset_compact_cpp(rec)
  new_spanset(rec[["size"]], rec[["start"]], rec[["end"]], rec[["starts"]], rec[["ends"]], tzone)
}

# Vectors saved before the class kept one-span elements flat have only the
# three fields; the routines read them as they are, and vctrs, which
# combines records field by field, gets them in the current layout.
spanset_upgrade <- function(x) {
  if (length(unclass(x)) == 5L) return(x)
  new_spanset_record(spanset_compact_cpp(x), spanset_tzone(x))
}

#' Span-set vectors
#'
#' `spanset()` builds a span-set vector from start and end date-times, one
#' span per element. `as_spanset()` turns date-time points (each an instant,
#' a span whose start equals its end), interval vectors (lubridate `Interval`,
#' a start plus a signed length, or ivs intervals), span sets or their text
#' form or PostgreSQL's range literals (see Text and PostgreSQL) into a
#' span-set vector. `is_spanset()` tests for one.
#'
#' @section Text:
#' `as.character()` gives the text form for files, which `as_spanset()`
#' reads back to the same span sets: every span as an ISO 8601 interval
#' `start/end` of date-times with their UTC offsets
#' (`2024-03-04T09:00:00+01:00/2024-03-04T10:00:00+01:00`, `Z` for UTC; an
#' instant as its one date-time), spans joined by `|`, an empty element
#' `{}`, open ends `-Inf` and `Inf`, and `NA` for a missing element. Seconds
#' carry as many decimals as it takes to read back the same value (to the
#' nanosecond within weeks of 1970). The text holds no comma, quote or
#' space, so `write.csv()` of a data frame with a span-set column writes it
#' intact and `as_spanset()` of the column `read.csv()` gives back restores
#' it; only the time zone, a label, is left to `tzone`. `data.table::fwrite()`
#' does not turn columns into text through `as.character()` and refuses a
#' span-set column, so convert it first:
#' `fwrite(transform(df, busy = as.character(busy)), file)`, and read it back
#' with `as_spanset(fread(file)$busy)`. `as_spanset()` also
#' reads spans in any order, overlapping or touching (they are joined),
#' offsets written `+hhmm` or `+hh`, a space for the `T` and a blank string
#' or `"NA"` as missing; a start after its end is an error naming the
#' element, unless `on_reversed` says otherwise. `format()` and printing give
#' the shorter form for reading on screen instead.
#'
#' @section Local times in text:
#' A date-time written without a UTC offset (`"2024-10-27 01:30"`, as a
#' spreadsheet or a booking system writes it) is a local time, and reads only
#' when `tzone` names the zone it is local to; without `tzone` it is an error
#' naming the element. Where the clocks skip a local time (the spring change)
#' or show it twice (the autumn change), `nonexistent` and `ambiguous` decide,
#' as in [span_recurring()]: by default a skipped time becomes the moment of
#' the change and a repeated one its first occurrence; `"NA"` makes the whole
#' element missing and `"error"` stops, naming it. Times with an offset in the
#' same text are read as written. For a file of local times with a column of
#' zones, pass the column as `tzone`, one zone per element: each element is
#' read in its own zone, in one call, and the result is shown in that zone
#' when all are the same, otherwise in UTC (the instants are exact either
#' way). Local times are read in the years 4714 BC to 294276 AD (those a
#' PostgreSQL `timestamptz` holds), by the zone's rules as R knows them, so
#' that `as.character()` writes them back as they were read; beyond the
#' years the zone database lists, a zone keeps the rules it ends with, and
#' before them, its local mean time. A local time outside those years is an
#' error naming the element: write it with its UTC offset.
#'
#' A span that ends before it starts can come from local times alone: in the
#' hour the clocks repeat, `01:50/01:10` may mean the first `01:50` to the
#' second `01:10`, but both ends are read in the same occurrence of the hour
#' (see `ambiguous`), where the end comes first. Such a span is an error
#' naming the element; `on_reversed = "swap"` reads it with its ends swapped
#' and `on_reversed = "na"` makes its element `NA`, so that one such row does
#' not stop a whole file.
#'
#' @section PostgreSQL:
#' A span set is the value of PostgreSQL's `tstzmultirange` (a sorted set of
#' disjoint time ranges), and a one-span element that of a `tstzrange`.
#' `as_spanset()` reads their literals as the server writes them
#' (`{["2024-03-04 09:00:00+01","2024-03-04 17:00:00+01"),[...]}`,
#' `[2024-03-04 09:00:00+00,)`), told apart from the text form above by
#' their brackets and braces: bounds quoted or not, `infinity`/`-infinity`
#' and a missing bound as `Inf`/`-Inf`, `empty` and `{}` as an empty element,
#' `NA` as `NA`, any UTC offset below 16 hours (`+05:30`, and historic ones
#' with seconds such as `+00:53:28`), years before 1 as `BC`, and fractions
#' of a second rounded to the microsecond as the server rounds them (to the
#' nearest, a tie to the even microsecond). A literal reads as the server
#' reads it: what the server refuses (year `0000`, offsets of 16 hours or
#' more, times before 4714-11-24 BC or after 294276 in UTC) is an error
#' naming the element with the server's reason, and `[infinity,)` and
#' `(,-infinity]`, which the server holds as ranges that contain the
#' infinite time, read as the instants `Inf` and `-Inf`. Columns that a
#' database driver returns with a class of their own (RPostgres'
#' `pq_tstzmultirange` and `pq_tstzrange`) are read as they come.
#'
#' Spans include their ends, while a range may leave one out (`[a,b)`, the
#' server's usual form). `as_spanset()` reads each range as its closure (the
#' range with both ends), so `[a,b)` and `[b,c)` become one span from `a` to
#' `c`; a range the server holds as empty (`(a,a)`, `[a,a)`) adds nothing.
#' `open_bounds = "error"` refuses a range that leaves out a finite bound
#' instead, with an error naming the element. Text that does not read is an
#' error naming the element and the character where it went wrong.
#'
#' `format(x, style = "postgres")` writes one `tstzmultirange` literal per
#' element that the server reads back to the same span set: every span as a
#' range that includes both ends, each value with its UTC offset in the
#' vector's time zone and to the microsecond (the server keeps no finer
#' time), `-infinity`/`infinity` for open ends, `{}` for an empty element and
#' `NA` for `NA`. A time the server cannot hold (before 4714 BC or after
#' 294276) is an error. For a database table, write the column as that text
#' with the column type `tstzmultirange`; see the vignette for a round trip.
#'
#' @section Memory and speed:
#' An element of at most one span, the commonest kind by far, takes no R
#' vector of its own: its span is kept in two flat double fields, and only
#' elements of two or more spans have their starts and ends as vectors of
#' their own (see [as_spanset_record()] for the fields). A vector of one-span
#' elements so costs about 28 bytes per element (a size, a start, an end and
#' one shared list entry), and R's memory manager has nothing per element to
#' allocate or trace. On the development machine (2 cores, shared), a fresh R
#' process that builds two vectors of 1e6 one-span elements with `spanset()`
#' and intersects them pairwise takes 0.77 s in all, R start and the data
#' included (ivs: 0.61 s), with a peak of 194 MB (ivs: 160 MB); 1e7 one-span
#' elements are built in 1.8 s with a peak of 650 MB (ivs: 1.3 s and 334
#' MB). Elements of several spans cost two small vectors each, so millions
#' of them are dearer to build; a first call that makes them pays for R
#' growing its heap, which a session started with the environment variable
#' `R_GC_MEM_GROW=3` (read when R starts: put it in `.Renviron` or on the
#' command line) does in larger steps. The verbs are cheap for a long
#' schedule recycled against many short elements: each pair costs about the
#' size of its shorter element, found in the longer one by search. Interval
#' vectors (lubridate `Interval`, ivs) and date-times are read by the verbs
#' as they are.
#'
#' @section Inputs:
#' These forms are accepted by the constructors and, wherever a verb takes
#' date-times or intervals, by every verb:
#' * date-times: `POSIXct`; `POSIXlt` (as `strptime()` gives), in its own
#'   time zone; `Date`, as midnight UTC in the time zone `"UTC"`, except
#'   where `spanset()` is given a `tzone`: there a `Date` is the day's local
#'   midnight in that zone (where a clock change skips midnight, the first
#'   moment of the day after it), so that whole days are local days;
#' * a logical `NA` vector (vctrs' unspecified value, which a bare `NA` is),
#'   as missing date-times in local time, so that the time zone of the other
#'   input wins: `spanset(NA, NA)` is one `NA` element, and `c(x, NA)`
#'   appends one. A verb that takes span sets but not date-times reads it as
#'   `NA` elements;
#' * lubridate `Interval` vectors;
#' * ivs interval vectors of date-times or dates (converted as above, in the
#'   time zone of their starts, or of their ends when the starts are in local
#'   time). ivs intervals are half-open, `[start, end)`;
#'   chronoset reads each as the closed span `[start, end]`, so its end
#'   belongs to it, and the same objects can answer differently:
#'   `span_overlaps(iv(9, 10), iv(10, 11))` is `TRUE` where ivs'
#'   `iv_overlaps()` is `FALSE`. For ivs' answers, give the verbs that take
#'   `bounds` the value `"()"` (`span_overlaps(x, y, bounds = "()")`,
#'   likewise `span_within()`, the overlap joins, `span_intersect()`,
#'   `span_splits()`, `span_coverage()`, `span_squash()` and
#'   `span_squash_by()`), which compares the spans without their ends, as
#'   half-open spans of positive length compare; [set_semantics] lists what
#'   it means to each. `span_union()` and `span_setdiff()` take no `bounds`.
#'   ivs need not be installed to read them.
#'
#' Numbers and strings are refused: make date-times of them with
#' `as.POSIXct()` first, which is where their time zone and format are
#' settled. The one exception is `as_spanset()` of span sets in their text
#' form (see Text). `POSIXct` and `Date` vectors also combine with span sets through
#' vctrs, as instants: `c(x, time)`, `vctrs::vec_c()`, `vctrs::vec_cast(time,
#' spanset())` and `dplyr::bind_rows()` of data frames whose columns differ
#' this way; lubridate `Interval` vectors combine and cast as one span each.
#' [as_interval()], [as_iv()] and `as.data.frame()` convert back.
#'
#' Every element of a span-set vector is missing (`NA`), empty (a hole,
#' printed `{}`), or one or more spans sorted by start that do not overlap,
#' printed `[start, end]`, or `{time}` for an instant. An end that reaches past
#' the time line prints as `-Inf` or `Inf`. Missing start or end times, on
#' either side, give `NA` elements. A start later than its end is refused
#' by `spanset()` (see `on_reversed`), while an interval with a negative
#' length is read with its two ends swapped.
#'
#' The time zone is only a label: the spans are stored as seconds since
#' 1970-01-01 UTC. It decides how the vector prints and which time zone the
#' date-times of [span_start()], [span_points()] or [span_unnest()] carry.
#' Combining vectors in different time zones keeps the first one that is not
#' the local time zone (`""`), as vctrs does for date-times. A time zone must
#' be `""` or a name the zone database knows (see [tzone_is_valid()]),
#' whether it is given as `tzone`, comes with the date-times or reaches the
#' vector through `vctrs::vec_cast()`.
#'
#' Elements sort in time: by their spans in turn (first start, then first
#' end, then second start, ...), an empty element before any other and `NA`
#' last. `sort()`, `order()`, `min()`, `max()`, `range()`, the comparison
#' operators, `vctrs::vec_sort()` and `dplyr::arrange()` all follow this
#' order, and `match()`, `%in%`, `unique()`, `duplicated()` and `factor()`
#' take elements as equal when their spans are.
#'
#' Times print in the vector's time zone. Where a local time alone could
#' stand for two instants, its UTC offset is added (as in `02:30+01:00`): for
#' a time in an hour that repeats when clocks go back, and for both ends of a
#' span whose ends have different offsets. Printing, `format()` (and so
#' data frames that base R prints) and tibble columns cut an element that is
#' wider than the console to its first spans and the number of the rest;
#' `print(x, width = Inf)` and `format(x, width = Inf)` show every span.
#'
#' @param start,end Date-times (`POSIXct`, `POSIXlt` or `Date`; see Inputs),
#'   recycled to a common size by vctrs' rule (equal sizes, or one of them of
#'   size 1). Call `spanset()` without them for a span-set vector of size 0.
#' @param tzone The time zone of the result, a single string: a zone name or
#'   `""` for local time. For `as_spanset()` of text, also the zone that times
#'   written without an offset are local to, and there it may be a vector of
#'   one zone per element (see Local times in text). `NULL`, the default, takes it from `start` (from
#'   `end` when `start` has none). A `Date` in `start` or `end` is read as
#'   midnight in this zone when it is given, and as midnight UTC when not.
#' @param on_reversed What to do where `start` lies after `end`: `"error"`
#'   (the default) stops with an error that names the first such positions
#'   and counts them, since a reversed span is most often a slip (a night
#'   shift whose end has the wrong date) that swapping would turn into a
#'   plausible but wrong span; `"swap"` reads the two ends swapped; `"na"`
#'   makes those elements `NA`. For `as_spanset()` of text, the same for a
#'   span whose start (or a range whose lower bound) lies after its end, as
#'   local times in an hour the clocks repeat can give (see Local times in
#'   text): `"error"` stops, naming the first such element, `"swap"` reads
#'   the span with its ends swapped and `"na"` makes its element `NA`.
#' @param x For `as_spanset()`: a date-time vector (`POSIXct`, `POSIXlt` or
#'   `Date`), an interval vector (lubridate `Interval` or ivs), a span-set
#'   vector (returned unchanged unless `tzone` is given), or a character
#'   vector (or factor) of span sets in text form or of PostgreSQL range or
#'   multirange literals (see Text and PostgreSQL). For
#'   `is_spanset()`: any object.
#' @param ... For `as_spanset()`: not used; the arguments after it must be
#'   named.
#' @param open_bounds For `as_spanset()` of PostgreSQL range literals: `"close"`
#'   (the default) reads a range that leaves out a bound as its closure;
#'   `"error"` refuses it (see PostgreSQL).
#' @param nonexistent,ambiguous For `as_spanset()` of text with local times
#'   (see Local times in text): what a local time that the clocks skip, or
#'   show twice, becomes. `nonexistent`: `"roll-forward"` (the default, the
#'   moment of the change), `"roll-backward"` (a second before it), `"NA"` or
#'   `"error"`; `ambiguous`: `"earliest"` (the default), `"latest"`, `"NA"` or
#'   `"error"`.
#' @return `spanset()` and `as_spanset()`: a span-set vector (class
#'   `chronoset_spanset`) of the size of the input. `is_spanset()`: `TRUE` or
#'   `FALSE`.
#' @export
#' @examples
#' start <- as.POSIXct(c("2024-03-04 09:00", "2024-03-04 14:00", NA), tz = "UTC")
#' end <- as.POSIXct(c("2024-03-04 10:30", "2024-03-04 15:00", "2024-03-04 16:00"),
#'   tz = "UTC")
#' x <- spanset(start, end)
#' x
#'
#' # a start after its end is refused, unless swapped or made NA on request
#' try(spanset(end, start))
#' spanset(end, start, on_reversed = "swap")
#' spanset(end, start, on_reversed = "na")
#' is_spanset(x)
#'
#' # points become instants
#' as_spanset(as.POSIXct("2024-03-04 12:00", tz = "UTC"))
#'
#' # text for files, and back
#' txt <- as.character(c(span_union(x[1], x[2]), spanset(), NA))
#' txt
#' as_spanset(txt, tzone = "UTC")
#' as_spanset("2024-03-04T09:00:00+01:00/2024-03-04T10:00:00+01:00", tzone = "Europe/Berlin")
#'
#' # local times, as a spreadsheet has them: 01:30 to 02:30 on the night the
#' # clocks go back in Berlin, where 02:30 comes twice
#' as_spanset("2024-10-27 01:30/2024-10-27 02:30", tzone = "Europe/Berlin")
#' as_spanset("2024-10-27 01:30/2024-10-27 02:30", tzone = "Europe/Berlin", ambiguous = "latest")
#' # an end read before its start, in the hour New York repeats
#' as_spanset(c("2024-11-03 01:50/2024-11-03 01:10", "2024-11-03 09:00/2024-11-03 10:00"),
#'            tzone = "America/New_York", on_reversed = "na")
#' # one zone per row
#' bookings <- data.frame(when = rep("2024-07-01 09:00/2024-07-01 10:00", 2),
#'                        zone = c("Europe/Berlin", "America/New_York"))
#' as_spanset(bookings$when, tzone = bookings$zone)
#'
#' # PostgreSQL's tstzmultirange and tstzrange literals, both ways
#' pg <- format(x, style = "postgres")
#' pg
#' identical(as_spanset(pg, tzone = "UTC"), x)
#' as_spanset(c("{[\"2024-03-04 09:00:00+01\",\"2024-03-04 12:00:00+01\"),(2024-03-04 13:00:00+01,)}",
#'              "[2024-03-04 09:00:00+05:30,2024-03-04 10:00:00+05:30)", "empty"))
#' try(as_spanset("[2024-03-04 09:00:00+00,2024-03-04 10:00:00+00)", open_bounds = "error"))
#'
#' # span sets work as vectors do
#' c(x[1], spanset())
#' data.frame(id = 1:3, busy = x)
#' sort(x, na.last = TRUE)
#' match(x[2], x)
#'
#' # a span over the night clocks went back in Berlin
#' spanset(as.POSIXct("2024-10-27 00:00", tz = "UTC"),
#'   as.POSIXct("2024-10-27 01:30", tz = "UTC"), tzone = "Europe/Berlin")
#'
#' if (requireNamespace("lubridate", quietly = TRUE)) {
#'   as_spanset(lubridate::interval(end[1], start[1]))
#' }
#'
#' # dates are midnight UTC, or local midnight in a zone that is named;
#' # strptime() output keeps its time zone
#' spanset(as.Date("2024-03-04"), as.Date("2024-03-08"))
#' spanset(as.Date("2024-07-01"), as.Date("2024-07-02"), tzone = "Europe/London")
#' # a grid of local days: one span per day, midnight to midnight
#' days <- as.Date("2024-03-29") + 0:3
#' spanset(days, days + 1, tzone = "Europe/Berlin")
#' spanset(strptime("2024-03-04 09:00", "%Y-%m-%d %H:%M", tz = "Europe/Berlin"),
#'   strptime("2024-03-04 17:00", "%Y-%m-%d %H:%M", tz = "Europe/Berlin"))
#' spanset(NA, NA)
#' c(x, start[1], NA)
spanset <- function(start, end, tzone = NULL, on_reversed = "error") {
  call <- environment()
  check_choice(on_reversed, c("error", "swap", "na"), "on_reversed", call)
  if (missing(start) && missing(end)) {
    return(new_spanset(tzone = check_tzone_arg(tzone, call) %||% ""))
  }
  if (missing(start)) abort_arg("`start` is absent but `end` is given.", call)
  if (missing(end)) abort_arg("`end` is absent but `start` is given.", call)
  tzone <- check_tzone_arg(tzone, call)
  if (!is.null(tzone)) {
    start <- local_midnight(start, tzone)
    end <- local_midnight(end, tzone)
  }
  start <- datetime_arg(start, "start", call)
  end <- datetime_arg(end, "end", call)
  if (is.null(tzone)) {
    start_tz <- check_tzone_known(posixct_tzone(start), "start", call, has = TRUE)
    end_tz <- check_tzone_known(posixct_tzone(end), "end", call, has = TRUE)
    tzone <- tzone_union(start_tz, end_tz)
  }
  args <- vctrs::vec_recycle_common(start = start, end = end, .call = call)
  if (on_reversed != "swap") {
    reversed <- range_reversed_cpp(args$start, args$end)
    if (length(reversed)) {
      if (on_reversed == "error") abort_reversed(reversed, call)
      args$start[reversed] <- NA
    }
  }
  new_spanset_record(as_spanset_range_rec_cpp(args$start, args$end), tzone)
}

abort_reversed <- function(reversed, call) {
  n <- length(reversed)
  shown <- format(reversed[seq_len(min(n, 5L))], scientific = FALSE, trim = TRUE)
  where <- if (n == 1L) {
    sprintf("position %s", shown)
  } else {
    sprintf("%s positions (%s%s)", format(n, big.mark = ","), paste(shown, collapse = ", "),
            if (n > 5L) ", ..." else "")
  }
  abort_arg(
    sprintf(paste0("`start` lies after `end` at %s. Use `on_reversed = \"swap\"` to read such ",
                   "spans with their ends swapped, or `on_reversed = \"na\"` to make them NA."), where),
    call,
    class = c("chronoset_error_reversed", "chronoset_error_arg")
  )
}

#' @rdname spanset
#' @export
as_spanset <- function(x, ..., tzone = NULL, open_bounds = "close",
                       nonexistent = "roll-forward", ambiguous = "earliest", on_reversed = "error") {
  call <- environment()
  rlang::check_dots_empty(call = call)
  refuse_open <- check_open_bounds(open_bounds, call)
  check_choice(nonexistent, c("roll-forward", "roll-backward", "NA", "error"), "nonexistent", call)
  check_choice(ambiguous, c("earliest", "latest", "NA", "error"), "ambiguous", call)
  check_choice(on_reversed, c("error", "swap", "na"), "on_reversed", call)
  if (is.factor(x)) x <- as.character(x)
  if (inherits(x, pg_text_classes)) x <- as.character(unclass(x))
  if (is.character(x) && !is.object(x) && !is.null(tzone)) {
    return(read_local_text(x, tzone, refuse_open, nonexistent, ambiguous, on_reversed, call))
  }
  tzone <- check_tzone_arg(tzone, call)
  if (is.null(tzone)) {
    return(spanset_from(x, refuse_open, on_reversed, call))
  }
  # A zone that is named relabels the result, and makes a Date its local
  # midnight there, as in spanset().
  res <- spanset_from(local_midnight(x, tzone), refuse_open, on_reversed, call)
  attr(res, "tzone") <- tzone
  res
}

# as_spanset() past its arguments; errors are raised as the caller's `call`.
spanset_from <- function(x, refuse_open, on_reversed, call) {
  if (is_spanset(x)) {
    return(x)
  }
  if (is.factor(x)) {
    x <- as.character(x)
  }
  if (inherits(x, pg_text_classes)) {
    x <- as.character(unclass(x))
  }
  if (is.character(x) && !is.object(x)) {
    return(new_spanset_record(read_text(x, refuse_open, on_reversed, call), "UTC"))
  }
  if (is_interval(x)) {
    op <- interval_operand(x, "x", call)
    return(new_spanset_record(as_spanset_intvl_rec_cpp(op$args$start, op$args$span), op$tzone))
  }
  if (is_iv(x)) {
    op <- iv_operand(x, "x", call)
    return(new_spanset_record(op$args$rec, op$tzone))
  }
  if (is_datetime(x)) {
    x <- datetime_arg(x, "x", call)
    tz <- check_tzone_known(posixct_tzone(x), "x", call, has = TRUE)
    return(new_spanset_record(as_spanset_point_rec_cpp(x), tz))
  }
  abort_arg(
    sprintf("`x` must be a date-time vector, an interval vector (lubridate or ivs) or a span set, not %s.%s",
            describe(x), datetime_hint(x)),
    call
  )
}

#' @rdname spanset
#' @export
is_spanset <- function(x) inherits(x, "chronoset_spanset")

#' Span-set vectors as the native routines' records
#'
#' The package's registered native routines (see `getDLLRegisteredRoutines()`)
#' take and give span sets as three-part records, `list(size, starts, ends)`:
#' `size` is an integer vector (`NA` for a missing element, else the number of
#' spans), and `starts` and `ends` are lists holding, for each element, a
#' double vector of its span starts and ends in seconds since 1970-01-01 UTC
#' (`NULL` for a missing element, `numeric(0)` for an empty one).
#' `as_spanset_record()` gives that record for a span-set vector, and
#' `spanset_from_record()` makes a span-set vector of one.
#'
#' The class stores its elements more compactly: an element of at most one
#' span keeps its span in two flat double fields, `start` and `end` (`NA` for
#' a missing or empty element), and only elements of two or more spans have
#' vectors in the list fields `starts` and `ends` (`NULL` elsewhere), so that
#' `vctrs::fields()` lists `size`, `start`, `end`, `starts` and `ends`. Read
#' the record with these functions rather than with `vctrs::field()`; span
#' sets saved with `saveRDS()` by earlier versions, which kept every element
#' in the lists, read back and work in every verb.
#'
#' @param x A span-set vector.
#' @param record A list with the parts `size`, `starts` and `ends`, as above.
#' @param tzone The time zone of the result, as in [spanset()].
#' @return `as_spanset_record()`: a list with the parts `size`, `starts` and
#'   `ends`. `spanset_from_record()`: a span-set vector.
#' @export
#' @examples
#' x <- spanset(as.POSIXct(c("2024-03-04 09:00", NA), tz = "UTC"),
#'              as.POSIXct(c("2024-03-04 10:00", NA), tz = "UTC"))
#' rec <- as_spanset_record(x)
#' str(rec)
#' identical(spanset_from_record(rec, tzone = "UTC"), x)
as_spanset_record <- function(x) {
  call <- environment()
  if (!is_spanset(x)) {
    abort_arg(sprintf("`x` must be a span set, not %s.", describe(x)), call)
  }
  routine(spanset_record_cpp(x), call)
}

#' @rdname as_spanset_record
#' @export
spanset_from_record <- function(record, tzone = "") {
  call <- environment()
  check_string(tzone, "tzone", call)
  check_tzone_known(tzone, "tzone", call)
  if (!is.list(record) || is.object(record) || !all(c("size", "starts", "ends") %in% names(record))) {
    abort_arg(sprintf("`record` must be a list with the parts `size`, `starts` and `ends`, not %s.",
                      describe(record)), call)
  }
  parts <- record[c("size", "starts", "ends")]
  if (!is.list(parts$starts) || !is.list(parts$ends)) {
    abort_arg("`record$starts` and `record$ends` must be lists.", call)
  }
  new_spanset_record(routine(spanset_compact_cpp(parts), call, x = "record"), tzone)
}

# The zone a span set is shown in: "" (local time) when it has none.
spanset_tzone <- function(x) {
  tz <- attr(x, "tzone", exact = TRUE)
  if (is.character(tz) && length(tz) >= 1 && !is.na(tz[[1]])) tz[[1]] else ""
}
