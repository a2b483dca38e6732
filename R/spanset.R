# The span-set vector class: a vctrs record over the three parts the native
# routines read and write ("size", "starts", "ends"), plus the time zone used
# for display and for the date-times read back out.

new_spanset <- function(size = integer(), starts = list(), ends = list(),
                        tzone = "") {
  vctrs::new_rcrd(
    list(size = size, starts = starts, ends = ends),
    tzone = tzone,
    class = "chronoset_spanset"
  )
}

# Wraps a record returned by a routine.
new_spanset_record <- function(rec, tzone) {
  new_spanset(rec[["size"]], rec[["starts"]], rec[["ends"]], tzone)
}

#' Span-set vectors
#'
#' `spanset()` builds a span-set vector from start and end date-times, one
#' span per element. `as_spanset()` turns date-time points (each an instant,
#' a span whose start equals its end), interval vectors (lubridate `Interval`,
#' a start plus a signed length, or ivs intervals), span sets or their text
#' form (see Text) into a span-set vector. `is_spanset()` tests for one.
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
#' it; only the time zone, a label, is left to `tzone`. `as_spanset()` also
#' reads spans in any order, overlapping or touching (they are joined),
#' offsets written `+hhmm` or `+hh`, a space for the `T` and a blank string
#' or `"NA"` as missing; a time without an offset, or a start after its end,
#' is an error naming the element. `format()` and printing give the shorter
#' form for reading on screen instead.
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
#'   `iv_overlaps()` is `FALSE`. For ivs' answers, give the relation verbs
#'   `bounds = "()"` (`span_overlaps(x, y, bounds = "()")`, likewise
#'   `span_within()`, the joins and the set verbs), which compares the spans
#'   without their ends, as half-open spans of positive length compare. ivs
#'   need not be installed to read them.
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
#'   `""` for local time. `NULL`, the default, takes it from `start` (from
#'   `end` when `start` has none). A `Date` in `start` or `end` is read as
#'   midnight in this zone when it is given, and as midnight UTC when not.
#' @param on_reversed What to do where `start` lies after `end`: `"error"`
#'   (the default) stops with an error that names the first such positions
#'   and counts them, since a reversed span is most often a slip (a night
#'   shift whose end has the wrong date) that swapping would turn into a
#'   plausible but wrong span; `"swap"` reads the two ends swapped; `"na"`
#'   makes those elements `NA`.
#' @param x For `as_spanset()`: a date-time vector (`POSIXct`, `POSIXlt` or
#'   `Date`), an interval vector (lubridate `Interval` or ivs), a span-set
#'   vector (returned unchanged unless `tzone` is given), or a character
#'   vector (or factor) of span sets in text form (see Text). For
#'   `is_spanset()`: any object.
#' @param ... For `as_spanset()`: not used; `tzone` must be named.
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
  new_spanset_record(as_spanset_range_cpp(args$start, args$end), tzone)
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
as_spanset <- function(x, ..., tzone = NULL) {
  call <- environment()
  rlang::check_dots_empty(call = call)
  tzone <- check_tzone_arg(tzone, call)
  if (!is.null(tzone)) {
    # A zone that is named relabels the result, and makes a Date its local
    # midnight there, as in spanset().
    res <- as_spanset(local_midnight(x, tzone))
    attr(res, "tzone") <- tzone
    return(res)
  }
  if (is_spanset(x)) {
    return(x)
  }
  if (is.factor(x)) {
    x <- as.character(x)
  }
  if (is.character(x) && !is.object(x)) {
    # The routine names the element that does not read; the message is
    # raised again as this verb's own.
    rec <- tryCatch(spanset_parse_cpp(x, "x"), error = function(e) {
      abort_arg(paste(conditionMessage(e), "Convert date-times written any other way with `as.POSIXct()` first."),
                call, class = c("chronoset_error_text", "chronoset_error_arg"))
    })
    return(new_spanset_record(rec, "UTC"))
  }
  if (is_interval(x)) {
    op <- interval_operand(x, "x", call)
    return(new_spanset_record(as_spanset_intvl_cpp(op$args$start, op$args$span), op$tzone))
  }
  if (is_iv(x)) {
    op <- iv_operand(x, "x", call)
    return(new_spanset_record(op$args, op$tzone))
  }
  if (is_datetime(x)) {
    x <- datetime_arg(x, "x", call)
    tz <- check_tzone_known(posixct_tzone(x), "x", call, has = TRUE)
    return(new_spanset_record(as_spanset_point_cpp(x), tz))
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

# ---- vctrs ------------------------------------------------------------------

spanset_tzone <- function(x) {
  tz <- attr(x, "tzone", exact = TRUE)
  if (is.character(tz) && length(tz) >= 1 && !is.na(tz[[1]])) tz[[1]] else ""
}

#' @export
vec_ptype_abbr.chronoset_spanset <- function(x, ...) "spanset"

#' @export
vec_ptype_full.chronoset_spanset <- function(x, ...) {
  tz <- spanset_tzone(x)
  paste0("spanset<", if (identical(tz, "")) "local" else tz, ">")
}

#' @method vec_ptype2 chronoset_spanset.chronoset_spanset
#' @export
vec_ptype2.chronoset_spanset.chronoset_spanset <- function(x, y, ...) {
  new_spanset(tzone = tzone_union(spanset_tzone(x), spanset_tzone(y)))
}

#' @method vec_cast chronoset_spanset.chronoset_spanset
#' @export
vec_cast.chronoset_spanset.chronoset_spanset <- function(x, to, ..., to_arg = "", call = NULL) {
  # The spans are absolute seconds; only the label changes. Casting is how a
  # vector is relabelled, and every combination passes through here, so this
  # is where a label that did not come from a constructor is checked.
  tz <- spanset_tzone(to)
  check_tzone_known(tz, if (nzchar(to_arg)) to_arg else "to", call, has = TRUE)
  attr(x, "tzone") <- tz
  x
}

# Date-times combine with span sets as instants, so `c(x, time)` and row
# binds of data frames whose columns differ in this way just work. The time
# zone follows the rule for two span sets.

#' @method vec_ptype2 chronoset_spanset.POSIXct
#' @export
vec_ptype2.chronoset_spanset.POSIXct <- function(x, y, ...) {
  new_spanset(tzone = tzone_union(spanset_tzone(x), posixct_tzone(y)))
}

#' @method vec_ptype2 POSIXct.chronoset_spanset
#' @export
vec_ptype2.POSIXct.chronoset_spanset <- function(x, y, ...) {
  new_spanset(tzone = tzone_union(posixct_tzone(x), spanset_tzone(y)))
}

#' @method vec_cast chronoset_spanset.POSIXct
#' @export
vec_cast.chronoset_spanset.POSIXct <- function(x, to, ..., x_arg = "", to_arg = "", call = NULL) {
  tz <- spanset_tzone(to)
  check_tzone_known(tz, if (nzchar(to_arg)) to_arg else "to", call, has = TRUE)
  if (!(is.double(x) || is.integer(x))) {
    abort_arg(sprintf("`%s` is a malformed date-time vector.", if (nzchar(x_arg)) x_arg else "x"), call)
  }
  new_spanset_record(as_spanset_point_cpp(x), tz)
}

# Dates take part as midnight UTC, as they do as inputs.

#' @method vec_ptype2 chronoset_spanset.Date
#' @export
vec_ptype2.chronoset_spanset.Date <- function(x, y, ...) {
  new_spanset(tzone = tzone_union(spanset_tzone(x), "UTC"))
}

#' @method vec_ptype2 Date.chronoset_spanset
#' @export
vec_ptype2.Date.chronoset_spanset <- function(x, y, ...) {
  new_spanset(tzone = tzone_union("UTC", spanset_tzone(y)))
}

#' @method vec_cast chronoset_spanset.Date
#' @export
vec_cast.chronoset_spanset.Date <- function(x, to, ..., x_arg = "", to_arg = "", call = NULL) {
  vec_cast.chronoset_spanset.POSIXct(as_datetime(x) %||% x, to, x_arg = x_arg, to_arg = to_arg, call = call)
}

# A lubridate Interval is one span per element, and combines the same way.

#' @method vec_ptype2 chronoset_spanset.Interval
#' @export
vec_ptype2.chronoset_spanset.Interval <- function(x, y, ...) {
  new_spanset(tzone = tzone_union(spanset_tzone(x), interval_tzone(y)))
}

#' @method vec_ptype2 Interval.chronoset_spanset
#' @export
vec_ptype2.Interval.chronoset_spanset <- function(x, y, ...) {
  new_spanset(tzone = tzone_union(interval_tzone(x), spanset_tzone(y)))
}

#' @method vec_cast chronoset_spanset.Interval
#' @export
vec_cast.chronoset_spanset.Interval <- function(x, to, ..., x_arg = "", to_arg = "", call = NULL) {
  tz <- spanset_tzone(to)
  check_tzone_known(tz, if (nzchar(to_arg)) to_arg else "to", call, has = TRUE)
  op <- interval_operand(x, if (nzchar(x_arg)) x_arg else "x", call)
  new_spanset_record(as_spanset_intvl_cpp(op$args$start, op$args$span), tz)
}

# ---- arithmetic -------------------------------------------------------------
#
# Arithmetic means nothing on sets of spans, but `x + 3600` is the natural
# first try at moving them: the refusal names the verb that does it.

#' @method vec_arith chronoset_spanset
#' @export
vec_arith.chronoset_spanset <- function(op, x, y, ...) abort_spanset_arith(op)

#' @method vec_arith.numeric chronoset_spanset
#' @export
vec_arith.numeric.chronoset_spanset <- function(op, x, y, ...) abort_spanset_arith(op)

abort_spanset_arith <- function(op) {
  hint <- if (op %in% c("+", "-")) {
    "To move every span in time, use `span_shift(x, by)` (`by` in seconds, a difftime, or a lubridate Duration or Period)."
  } else {
    "Span sets combine with `span_union()`, `span_intersect()` and `span_setdiff()`."
  }
  abort_arg(sprintf("Span sets do not take `%s`. %s", op, hint), NULL,
            class = c("chronoset_error_arith", "chronoset_error_arg"))
}

# Base rbind() of data frames grows each column by assigning past its end, as
# base vectors allow and vctrs' records refuse. Growing a vector this way is
# binding another onto it, so it takes the common type, time zone included,
# and the result is what vctrs::vec_rbind() gives. Assignments inside the
# vector keep the type of `x`, as for any vctrs vector.
#' @export
`[<-.chronoset_spanset` <- function(x, i, ..., value) {
  if (!missing(i) && is.numeric(i) && length(i) && !all(is.na(i))) {
    n <- max(i, na.rm = TRUE)
    if (n > length(x)) {
      x <- vctrs::vec_cast(x, vctrs::vec_ptype2(x, value))
      x <- vctrs::vec_c(x, vctrs::vec_init(x, n - length(x)))
      return(vctrs::vec_assign(x, i, vctrs::vec_cast(value, x)))
    }
  }
  NextMethod()
}

# ---- order and matching -----------------------------------------------------
#
# Elements sort chronologically: lexicographically over their spans (first
# start, first end, second start, ...), an empty element first and NA last.
# The record's default proxies would number the list fields by appearance.

spanset_rank <- function(x) {
  spanset_rank_cpp(vctrs::field(x, "size"), vctrs::field(x, "starts"), vctrs::field(x, "ends"))
}

spanset_key <- function(x) {
  spanset_key_cpp(vctrs::field(x, "size"), vctrs::field(x, "starts"), vctrs::field(x, "ends"))
}

# Sorting looks at one vector at a time, so a dense rank is enough and is the
# cheapest key to sort by.
#' @export
vec_proxy_order.chronoset_spanset <- function(x, ...) spanset_rank(x)

# Comparison proxies of two vectors are taken separately and then compared,
# so they must mean the same in every vector: a rank would not, the text key
# does (it sorts bytewise as the elements sort chronologically).
#' @export
vec_proxy_compare.chronoset_spanset <- function(x, ...) spanset_key(x)

# match(), %in% and the factor() behind table() read this; the key is equal
# exactly when vctrs finds the elements equal. R has consulted mtfrm() since
# 4.1.1; before that, the generic does not exist to be given a method.
#' @rawNamespace if (getRversion() >= "4.1.1") S3method(mtfrm, chronoset_spanset)
mtfrm.chronoset_spanset <- function(x) spanset_key(x)

# ---- display ----------------------------------------------------------------

# Cut to the console as printing is, since format() is what base R's
# data frame printing asks each column for.
#' @export
format.chronoset_spanset <- function(x, ..., width = getOption("width", 80L)) {
  if (!is.numeric(width) || length(width) != 1L || is.na(width) || width < 0) {
    abort_arg(sprintf("`width` must be a single number of at least 0, not %s.", describe(width)), environment())
  }
  spanset_text(x, width = width)
}

# The text of every element, NA for NA elements. With a finite `width`, an
# element whose text is longer keeps its first spans (always the first) and
# ends in ", ... N more". The native routine writes the text; R supplies the
# zone rules: the UTC offset of every value and whether its local time is one
# that occurs twice.
spanset_text <- function(x, width = Inf) {
  size <- vctrs::field(x, "size")
  starts <- vctrs::field(x, "starts")
  ends <- vctrs::field(x, "ends")
  st <- as.double(unlist(starts, use.names = FALSE))
  en <- as.double(unlist(ends, use.names = FALSE))
  zone <- local_clock(c(st, en), spanset_tzone(x))
  first <- seq_along(st)
  spanset_format_cpp(
    size, starts, ends,
    zone$offset[first], zone$offset[-first],
    zone$repeated[first], zone$repeated[-first],
    as.double(width)
  )
}

# UTC offsets (seconds, NA for non-finite values) of date-time seconds `v` in
# zone `tz`, and whether the local time of each is also that of another
# instant (the hour repeated when clocks go back).
local_clock <- function(v, tz) {
  n <- length(v)
  if (tz %in% c("UTC", "GMT", "Etc/UTC", "Etc/GMT")) {
    return(list(offset = ifelse(is.finite(v), 0L, NA_integer_), repeated = logical(n)))
  }
  offset <- rep(NA_integer_, n)
  repeated <- logical(n)
  fin <- which(is.finite(v))
  if (!length(fin)) {
    return(list(offset = offset, repeated = repeated))
  }
  v_fin <- v[fin]
  # The zone rules are read per hour the values fall in: offsets change at
  # most once in an hour, so an hour that starts and ends in one offset has
  # it throughout. Values of the other hours are looked up one by one, and so
  # are all values when few share an hour.
  hour <- floor(v_fin / 3600)
  hours <- unique(hour)
  k <- match(hour, hours)
  if (4 * length(hours) <= length(v_fin)) {
    first <- utc_offsets(hours * 3600, tz)
    last <- utc_offsets(hours * 3600 + 3599, tz)
    o <- first[k]
    mixed <- which(is.na(first[k]) | first[k] != last[k])
    o[mixed] <- utc_offsets(v_fin[mixed], tz)
  } else {
    o <- utc_offsets(v_fin, tz)
  }
  offset[fin] <- o
  # A local time is repeated when another instant, under an offset in force
  # within a day of it, shows the same time. The offsets a day either side
  # are read per hour too, and the other instant is only sought where they
  # differ; offsets change months apart.
  around <- list(
    utc_offsets(hours * 3600 - 86400, tz)[k],
    utc_offsets((hours + 1) * 3600 + 86400, tz)[k]
  )
  for (other in around) {
    cand <- which(other != o)
    if (length(cand)) {
      back <- utc_offsets(v_fin[cand] + o[cand] - other[cand], tz)
      hit <- cand[!is.na(back) & back == other[cand]]
      repeated[fin[hit]] <- TRUE
    }
  }
  list(offset = offset, repeated = repeated)
}

# Offsets computed from the local calendar fields rather than read from
# `gmtoff`, which platforms need not fill in.
utc_offsets <- function(v, tz) {
  lt <- as.POSIXlt(.POSIXct(v, tz = tz))
  m <- lt$mon + 1
  y <- lt$year + 1900 - (m <= 2)
  era <- floor(y / 400)
  yoe <- y - era * 400
  doy <- (153 * ((m + 9) %% 12) + 2) %/% 5 + lt$mday - 1
  days <- era * 146097 + yoe * 365 + yoe %/% 4 - yoe %/% 100 + doy - 719468
  local <- days * 86400 + lt$hour * 3600 + lt$min * 60 + lt$sec
  off <- round(local - v)
  off[!is.finite(v) | abs(off) > 86400 * 2] <- NA
  as.integer(off)
}

# The text form for files (see ?spanset): written natively, with the UTC
# offset of every value from R's zone rules.
#' @export
as.character.chronoset_spanset <- function(x, ...) {
  size <- vctrs::field(x, "size")
  starts <- vctrs::field(x, "starts")
  ends <- vctrs::field(x, "ends")
  st <- as.double(unlist(starts, use.names = FALSE))
  en <- as.double(unlist(ends, use.names = FALSE))
  tz <- spanset_tzone(x)
  zone <- local_clock(c(st, en), tz)
  first <- seq_along(st)
  spanset_iso_cpp(size, starts, ends, zone$offset[first], zone$offset[-first],
                  tz %in% c("UTC", "GMT", "Etc/UTC", "Etc/GMT"))
}

#' @export
obj_print_data.chronoset_spanset <- function(x, ..., width = getOption("width", 80L)) {
  n <- length(x)
  if (n == 0L) {
    return(invisible(x))
  }
  shown <- min(n, max(1L, getOption("max.print", 99999L)))
  idx <- format(paste0("[", seq_len(shown), "]"), justify = "right")
  # Long elements are cut to the line (`print(x, width = Inf)` shows them
  # whole); format() keeps the whole text.
  room <- max(width - nchar(idx[[1]]) - 1L, 20L)
  txt <- spanset_text(x[seq_len(shown)], width = room)
  txt[is.na(txt)] <- "NA"
  cat(paste(idx, txt), sep = "\n")
  if (shown < n) {
    cat(sprintf("... and %d more element%s\n", n - shown, if (n - shown == 1) "" else "s"))
  }
  invisible(x)
}

# ---- tibble columns -------------------------------------------------------------
#
# Registered when the package loads, so that pillar stays optional. The column
# asks for the width of its longest text but settles for one span per element
# (plus the count of the rest), instead of being moved to the footer.

pillar_shaft.chronoset_spanset <- function(x, ...) {
  full <- nchar(spanset_text(x))
  short <- nchar(spanset_text(x, width = 0))
  widest <- max(c(full, 2L), na.rm = TRUE)
  pillar::new_pillar_shaft(
    list(x = x),
    width = widest,
    min_width = min(widest, max(c(short, 2L), na.rm = TRUE)),
    class = "chronoset_pillar_shaft"
  )
}

#' @export
format.chronoset_pillar_shaft <- function(x, width, ...) {
  txt <- spanset_text(x$x, width = width)
  txt[is.na(txt)] <- pillar::style_na("NA")
  pillar::new_ornament(txt, width = width, align = "left")
}
