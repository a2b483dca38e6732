# Span sets handed back to the types other packages take.

#' Convert span sets to data frames and single intervals
#'
#' `as.data.frame()` unnests a span-set vector into one row per span, as
#' [span_unnest()] does: columns `key` (the position of the element), `start`
#' and `end`. `as_interval()` turns each element into a lubridate `Interval`
#' and `as_iv()` into an ivs interval of date-times, for elements of exactly
#' one span.
#'
#' An `Interval` or ivs interval holds one span per element, so an element
#' that is empty or has several spans cannot be converted: by default the
#' conversion stops with an error that names the first such element; with
#' `on_misfit = "na"` those elements become `NA`. Missing elements are `NA`
#' either way. Two more kinds of element do not fit:
#' * ivs intervals are half-open, `[start, end)`, with the start before the
#'   end, so an instant (a span whose start equals its end) cannot be one.
#'   A span `[start, end]` becomes `[start, end)`, and [as_spanset()] reads it
#'   back as the closed span: the end is left out in ivs' reading and kept in
#'   chronoset's.
#' * an `Interval` is a start and a length, so a span that starts at `-Inf`
#'   can only end at `-Inf` or `Inf`.
#'
#' The date-times are in the time zone of `x`. lubridate is needed to make an
#' `Interval`. `as_iv()` builds the ivs record itself, so it does not need ivs
#' to run, but printing or working on the result does.
#'
#' `as.data.frame()` gives the usual one-column data frame when called with
#' `optional = TRUE`: this is how `data.frame()` and `cbind()` ask each of
#' their arguments for its columns, so span sets stay whole as data frame
#' columns.
#'
#' @param x A span set ([spanset()]).
#' @param row.names Not used: the rows are numbered.
#' @param optional `FALSE` (the default) for the unnested data frame, `TRUE`
#'   for one column holding `x`.
#' @param ... Not used.
#' @param on_empty,with_size As for [span_unnest()]: `on_empty = "drop"`
#'   gives empty elements no row, `with_size = TRUE` adds a column `size`.
#' @param on_misfit What to do with elements that are not one span the target
#'   can hold: `"error"` (the default) or `"na"`.
#' @return `as.data.frame()`: a data frame, see [span_unnest()].
#'   `as_interval()`: a lubridate `Interval` vector of the size of `x`.
#'   `as_iv()`: an ivs interval vector (class `ivs_iv`) of `POSIXct` of the
#'   size of `x`.
#' @name as_interval
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- c(spanset(t(c("09:00", "13:00")), t(c("10:30", "17:00"))), NA)
#' as.data.frame(x)
#' data.frame(id = 1:3, busy = x)
#'
#' if (requireNamespace("lubridate", quietly = TRUE)) {
#'   as_interval(x)
#' }
#'
#' two <- span_union(x[1], x[2])
#' try(as_interval(c(x, two)))
#' if (requireNamespace("lubridate", quietly = TRUE)) {
#'   as_interval(c(x, two), on_misfit = "na")
#' }
#'
#' # printing it needs ivs; its parts are plain date-times
#' iv <- as_iv(x)
#' vctrs::field(iv, "end")
#' as_spanset(iv)
as.data.frame.chronoset_spanset <- function(x, row.names = NULL, optional = FALSE, ...,
                                            on_empty = "keep", with_size = FALSE) {
  if (isTRUE(optional)) {
    return(NextMethod())
  }
  span_unnest(x, on_empty = on_empty, with_size = with_size)
}

#' @rdname as_interval
#' @export
as_interval <- function(x, on_misfit = "error") {
  call <- environment()
  check_choice(on_misfit, c("error", "na"), "on_misfit", call)
  o <- operand(x, "x", "spanset", call)
  rlang::check_installed("lubridate", "to make Interval objects.", call = call)
  one <- one_span(o, on_misfit, "an Interval", call, infinite_start = TRUE)
  start <- as.double(one$start)
  length <- as.double(one$end) - start
  # An instant has no length even where it lies at -Inf or Inf.
  length[which(one$end == one$start)] <- 0
  # lubridate's interval() takes the length as end minus start, which is not
  # a number for an instant at -Inf or Inf; the object is built from its
  # parts instead.
  methods::new(
    methods::getClass("Interval", where = asNamespace("lubridate")),
    length, start = one$start, tzone = o$tzone
  )
}

#' @rdname as_interval
#' @export
as_iv <- function(x, on_misfit = "error") {
  call <- environment()
  check_choice(on_misfit, c("error", "na"), "on_misfit", call)
  o <- operand(x, "x", "spanset", call)
  one <- one_span(o, on_misfit, "an ivs interval", call, instants = TRUE)
  vctrs::new_rcrd(list(start = one$start, end = one$end), class = "ivs_iv")
}

# The start and end of each element of one span, as date-times; NA for
# missing elements and for those that do not fit when `on_misfit` is "na".
# `instants`: whether an instant does not fit; `infinite_start`: whether a
# span from -Inf to a finite time does not fit.
one_span <- function(o, on_misfit, target, call, instants = FALSE, infinite_start = FALSE) {
  a <- o$args
  size <- a$size
  start <- spanset_start_rec_cpp(a$rec, o$tzone)
  end <- spanset_end_rec_cpp(a$rec, o$tzone)
  why <- rep(NA_character_, length(size))
  why[which(size == 0L)] <- "is empty"
  several <- which(size > 1L)
  why[several] <- sprintf("has %d spans", size[several])
  one <- !is.na(size) & size == 1L
  if (instants) {
    why[which(one & start == end)] <- "is an instant"
  }
  if (infinite_start) {
    why[which(one & start == -Inf & is.finite(end))] <- "starts at -Inf and ends at a finite time"
  }
  misfit <- which(!is.na(why))
  if (length(misfit) && on_misfit == "error") {
    first <- misfit[[1]]
    more <- length(misfit) - 1L
    abort_arg(
      sprintf(
        "Element %d of `x` %s, which %s cannot hold.%s Use `on_misfit = \"na\"` to make such elements NA.",
        first, why[[first]], target,
        if (more) sprintf(" Nor can it hold %d more element%s.", more, if (more == 1L) "" else "s") else ""
      ),
      call,
      class = c("chronoset_error_misfit", "chronoset_error_arg")
    )
  }
  start[misfit] <- NA
  end[misfit] <- NA
  list(start = start, end = end)
}
