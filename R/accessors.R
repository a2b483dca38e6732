# Reading values back out of span sets, and the time-zone check.

#' Start and end of each element
#'
#' `span_start()` gives the earliest time of each element (the start of its
#' first span) and `span_end()` the latest (the end of its last span), as
#' date-times in the time zone of `x`. Missing and empty elements give `NA`.
#'
#' @param x A span set ([spanset()]) or an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]).
#' @return A `POSIXct` vector of the size of `x`.
#' @name span_start
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- span_union(spanset(t("09:00"), t("10:00")), spanset(t("13:00"), t("15:00")))
#' x <- c(x, NA)
#' span_start(x)
span_start <- function(x) {
  o <- operand(x, "x", set_kinds, environment())
  a <- o$args
  routine(switch(o$kind,
    spanset = spanset_start_rec_cpp(a$rec, o$tzone),
    intvl = intvl_start_cpp(a$start, a$span, o$tzone)
  ), environment())
}

#' @rdname span_start
#' @export
#' @examples
#' span_end(x)
span_end <- function(x) {
  o <- operand(x, "x", set_kinds, environment())
  a <- o$args
  routine(switch(o$kind,
    spanset = spanset_end_rec_cpp(a$rec, o$tzone),
    intvl = intvl_end_cpp(a$start, a$span, o$tzone)
  ), environment())
}

spanset_only <- function(x, call) {
  if (is_interval(x) || is_iv(x)) {
    abort_arg(sprintf("`x` must be a span set, not %s. Convert it with `as_spanset()`.",
                      if (is_iv(x)) "an ivs interval" else "a lubridate Interval"), call)
  }
  operand(x, "x", "spanset", call)
}

#' Instants of each element
#'
#' `span_points()` gives, for each element, the starts of all its spans as
#' date-times in the time zone of `x`: for a span set made of instants, the
#' instants themselves. A missing element gives a single `NA`, an empty
#' element a date-time vector of length 0.
#'
#' @param x A span set ([spanset()]).
#' @return A list of `POSIXct` vectors, one per element of `x`.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' arrivals <- span_squash(t(c("09:15", "09:05", "09:15", "11:40")))
#' arrivals
#' span_points(arrivals)
span_points <- function(x) {
  o <- spanset_only(x, environment())
  routine(spanset_points_rec_cpp(o$args$rec, o$tzone), environment())
}

#' Lengths of each element
#'
#' `span_length()` gives the total length of each element in seconds, the sum
#' over its spans; `span_lengths()` gives the length of each span;
#' `span_size()` gives the number of spans of each element. An instant
#' has length 0 wherever it lies, also at `-Inf` or `Inf`. Empty elements have
#' length 0, missing elements `NA`.
#'
#' @param x A span set ([spanset()]); `span_size()` also takes an interval
#'   vector (lubridate `Interval` or ivs).
#' @return `span_length()`: a double vector of the size of `x`.
#'   `span_lengths()`: a list of double vectors, one per element, with a
#'   single 0 for an empty element and a single `NA` for a missing one.
#'   `span_size()`: an integer vector of the size of `x`: 0 for an empty
#'   element, `NA` for a missing one.
#' @seealso [set_semantics] for the set semantics of every verb.
#' @name span_length
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- span_union(spanset(t("09:00"), t("10:00")), spanset(t("13:00"), t("15:30")))
#' span_length(x) / 3600
span_length <- function(x) {
  o <- spanset_only(x, environment())
  a <- o$args
  routine(spanset_length_rec_cpp(a$rec), environment())
}

#' @rdname span_length
#' @export
#' @examples
#' span_lengths(x)
span_lengths <- function(x) {
  o <- spanset_only(x, environment())
  a <- o$args
  routine(spanset_lengths_rec_cpp(a$rec), environment())
}

#' @rdname span_length
#' @export
#' @examples
#' span_size(c(x, spanset(), NA))
span_size <- function(x) {
  call <- environment()
  o <- operand(x, "x", set_kinds, call)
  a <- o$args
  switch(o$kind,
    # The record already counts its spans: NA for NA, 0 for empty.
    spanset = a$size,
    intvl = ifelse(is.na(a$start) | is.na(a$span), NA_integer_, 1L)
  )
}

#' Unnest span sets into a data frame
#'
#' `span_unnest()` makes a data frame with one row per span: the position of
#' the element it came from (`key`), its `start` and `end` as date-times in the
#' time zone of `x` and, on request, the number of spans of that element
#' (`size`). A missing element keeps one row with missing times (and a missing
#' size); an empty element keeps one such row with size 0 unless `on_empty` is
#' `"drop"`.
#'
#' A data frame with a span-set column unnests in one step: its other
#' columns (group keys, say, from `span_squash_by(keys = TRUE)`) are repeated
#' along the rows of each element, ahead of `key`, `start` and `end`; `key`
#' is then the row of the data frame. `tidyr::unnest()` cannot do this: it
#' unnests list columns only, and leaves a span-set column as it is.
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate
#'   `Interval` or ivs; see [spanset()]), or a data frame with exactly one
#'   span-set column and no columns named `key`, `start`, `end` or `size`.
#' @param on_empty `"keep"` (the default) gives an empty element one row with
#'   missing times; `"drop"` gives it no row.
#' @param with_size `FALSE` (the default) or `TRUE`: whether to add the
#'   `size` column.
#' @return A data frame with the columns `key` (integer), `start` and `end`
#'   (`POSIXct`) and, with `with_size = TRUE`, `size` (integer); rows in the
#'   order of the elements and, within an element, of its spans. For a data
#'   frame `x`, its other columns come first, and the result is of the type
#'   of `x` (a tibble for a tibble).
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- span_union(spanset(t("09:00"), t("10:00")), spanset(t("13:00"), t("15:30")))
#' x <- c(x, span_sift(as_spanset(t("12:00"))), NA)
#' x
#' span_unnest(x)
#' span_unnest(x, on_empty = "drop", with_size = TRUE)
#'
#' # group keys and spans, long, in one step
#' who <- c("ann", "bob", "ann")
#' busy <- span_squash_by(x, who, na_rm = TRUE, keys = TRUE)
#' span_unnest(busy)
span_unnest <- function(x, on_empty = "keep", with_size = FALSE) {
  call <- environment()
  check_choice(on_empty, c("keep", "drop"), "on_empty", call)
  check_flag(with_size, "with_size", call)
  if (is.data.frame(x)) {
    return(unnest_frame(x, on_empty, with_size, call))
  }
  o <- operand(x, "x", set_kinds, call)
  a <- o$args
  df <- routine(switch(o$kind,
    spanset = spanset_unnest_rec_cpp(a$rec, o$tzone, on_empty, with_size),
    intvl = intvl_unnest_cpp(a$start, a$span, o$tzone, on_empty, with_size)
  ), environment())
  # Positions are whole numbers below 2^31, since the input is a vector.
  df$key <- as.integer(df$key)
  df
}

# The other columns of `x` repeated along the long form of its one span-set
# column.
unnest_frame <- function(x, on_empty, with_size, call) {
  is_set <- vapply(x, is_spanset, logical(1))
  if (sum(is_set) != 1L) {
    abort_arg(sprintf(
      "`x` must be a data frame with one span-set column to unnest, not %d. Keep that one and the columns to carry, as in `x[c(\"person\", \"spans\")]`.",
      sum(is_set)), call)
  }
  col <- which(is_set)
  long <- span_unnest(x[[col]], on_empty = on_empty, with_size = with_size)
  others <- x[-col]
  clash <- intersect(names(others), names(long))
  if (length(clash)) {
    abort_arg(sprintf(
      "`x` has a column `%s`, a name the long form gives its own column. Rename it first.",
      clash[[1]]), call)
  }
  vctrs::vec_cbind(vctrs::vec_slice(others, long$key), long)
}

#' Is a time zone name valid?
#'
#' Asks the time-zone database of the tzdb package whether it knows a zone.
#' The empty string, R's name for the local time zone, is always valid.
#'
#' @param tzone A single string.
#' @return `TRUE` or `FALSE`.
#' @export
#' @examples
#' tzone_is_valid("Europe/Berlin")
#' tzone_is_valid("Mars/Olympus_Mons")
#' tzone_is_valid("")
tzone_is_valid <- function(tzone) {
  check_string(tzone, "tzone", environment())
  tzone_is_valid_cpp(tzone)
}

#' Summary of a span-set vector
#'
#' `summary()` counts the elements of a span-set vector (all of them, the
#' missing and the empty ones) and their spans, and gives the earliest start,
#' the latest end and the total length of all spans, in the time zone of the
#' vector. It is also what `summary()` of a data frame shows for a span-set
#' column.
#'
#' @param object A span set ([spanset()]).
#' @param ... Not used.
#' @return A named character vector of class `summaryDefault`, which prints
#'   as a table: `Elements`, `NA's`, `Empty`, `Spans`, `Earliest`, `Latest`
#'   and `Length` (the sum of [span_length()] over the elements that are not
#'   missing, in the largest of seconds, minutes, hours or days that it
#'   reaches; `Inf` if a span reaches past the time line).
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- c(span_union(spanset(t("09:00"), t("10:00")), spanset(t("13:00"), t("15:30"))),
#'   spanset(t("11:00"), t("12:00")), NA)
#' summary(x)
#' summary(data.frame(id = 1:3, busy = x))
summary.chronoset_spanset <- function(object, ...) {
  o <- spanset_operand(object)
  a <- o$args
  size <- a$size
  start <- spanset_start_rec_cpp(a$rec, o$tzone)
  end <- spanset_end_rec_cpp(a$rec, o$tzone)
  total <- sum(spanset_length_rec_cpp(a$rec), na.rm = TRUE)
  value <- c(
    Elements = format(length(size)),
    "NA's" = format(sum(is.na(size))),
    Empty = format(sum(size == 0L, na.rm = TRUE)),
    Spans = format(sum(as.double(size), na.rm = TRUE), scientific = FALSE),
    Earliest = summary_time(start, min, o$tzone),
    Latest = summary_time(end, max, o$tzone),
    Length = summary_length(total)
  )
  structure(value, class = c("summaryDefault", "table"))
}

# The earliest or latest of date-time seconds `v` as text; NA when all are.
summary_time <- function(v, pick, tz) {
  v <- as.double(v)
  v <- v[!is.na(v)]
  if (!length(v)) return(NA_character_)
  t <- pick(v)
  if (is.infinite(t)) return(format(t))
  format(.POSIXct(t, tz = tz))
}

# Seconds in the largest unit they reach, as difftime would print them.
summary_length <- function(secs) {
  if (!is.finite(secs)) return(format(secs))
  units <- c(secs = 1, mins = 60, hours = 3600, days = 86400)
  u <- names(units)[max(which(c(TRUE, abs(secs) >= units[-1])))]
  paste(format(secs / units[[u]], digits = 6), u)
}
