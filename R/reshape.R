# Reshaping the spans of each element: padding them, and keeping those of a
# given length.

reshape_kinds <- c("spanset", "intvl", "point")

#' Pad spans, or keep those of a given length
#'
#' `span_pad()` moves the start of every span of every element of `x` earlier
#' by `before` and its end later by `after`. `span_filter()` keeps the spans
#' whose length lies between `min_length` and `max_length`, both included.
#'
#' Both read each element as the time it covers, as the set verbs do (see
#' [set_semantics]): spans that touch count as one span of their joint length,
#' and an instant on the edge of a span is part of it.
#'
#' Negative pads shrink a span. A span that would end before it starts
#' disappears, and an instant disappears under any negative total pad
#' (`before + after < 0`). Ends at `-Inf` or `Inf` stay where they are; a
#' finite end that padding would push to `-Inf` or `Inf` is refused, naming its
#' element, since an infinite end means an unbounded span. Padded
#' spans that come to meet are joined, so each result element is in normal
#' form. Missing elements stay missing; an element left without spans is
#' empty.
#'
#' An instant has length 0, also at `-Inf` or `Inf`, and is kept by
#' `span_filter()` under the default `min_length = 0`; a span with an infinite
#' end has an infinite length, kept only under `max_length = Inf`.
#'
#' Date-time points take part as instants, so `span_pad()` turns them into
#' spans around each point.
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate `Interval`
#'   or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`) of points;
#'   see [spanset()].
#' @param before,after How far to move each start earlier and each end
#'   later: a number of seconds, a `difftime`, a lubridate `Duration` or text
#'   such as `"30 mins"` (a number and a unit from seconds to weeks), finite
#'   and not missing. Recycled against `x` and each other by vctrs' rule
#'   (equal sizes, or size 1), one value per element of `x`.
#' @param min_length,max_length The shortest and the longest length of a span
#'   that is kept, in the same units; `max_length` may be `Inf`. Recycled like
#'   `before` and `after`.
#' @return A span-set vector of the common size of `x` and the lengths, in the
#'   time zone of `x`, each element in normal form.
#' @seealso [span_squash()] with `gap` to join spans across small gaps;
#'   [span_lengths()] for the lengths `span_filter()` compares.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' meetings <- spanset(t(c("09:00", "11:00", "14:00")), t(c("10:00", "12:00", "16:00")))
#' meetings <- c(span_squash(meetings), NA)
#'
#' # 15 minutes of travel before and after each meeting
#' span_pad(meetings, before = 15 * 60, after = 15 * 60)
#' # shrinking: each meeting without its last half hour
#' span_pad(meetings, after = as.difftime(-30, units = "mins"))
#' # half an hour around a point in time
#' span_pad(t("12:00"), before = 1800, after = 1800)
span_pad <- function(x, before = 0, after = 0) {
  call <- environment()
  o <- operand(x, "x", reshape_kinds, call)
  b <- seconds_arg(before, "before", call, finite = TRUE)
  a <- seconds_arg(after, "after", call, finite = TRUE)
  ba <- recycle_lengths(o$n, b, a, c("before", "after"), call)
  args <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_pad_cpp(args$rec, ba[[1]], ba[[2]]),
    intvl = intvl_pad_cpp(args$start, args$span, ba[[1]], ba[[2]]),
    point = point_pad_cpp(args$x, ba[[1]], ba[[2]])
  ), call)
  new_spanset_record(rec, o$tzone)
}

#' @rdname span_pad
#' @export
#' @examples
#'
#' # free slots of an hour or longer
#' day <- spanset(t("09:00"), t("17:00"))
#' free <- span_setdiff(day, meetings[1])
#' span_filter(free, min_length = 3600)
#' span_filter(free, max_length = as.difftime(1, units = "hours"))
span_filter <- function(x, min_length = 0, max_length = Inf) {
  call <- environment()
  o <- operand(x, "x", reshape_kinds, call)
  lo <- seconds_arg(min_length, "min_length", call, finite = FALSE)
  hi <- seconds_arg(max_length, "max_length", call, finite = FALSE)
  lh <- recycle_lengths(o$n, lo, hi, c("min_length", "max_length"), call)
  args <- o$args
  rec <- switch(o$kind,
    spanset = spanset_filter_cpp(args$rec, lh[[1]], lh[[2]]),
    intvl = intvl_filter_cpp(args$start, args$span, lh[[1]], lh[[2]]),
    point = point_filter_cpp(args$x, lh[[1]], lh[[2]])
  )
  new_spanset_record(rec, o$tzone)
}

# A length of time as seconds (see `duration_seconds()`). NA is refused, and
# with `finite` so are infinite values.
seconds_arg <- function(x, arg, call, finite) {
  secs <- duration_arg(x, arg, call)
  bad <- which(is.na(secs) | (finite & is.infinite(secs)))
  if (length(bad)) {
    i <- bad[[1]]
    what <- if (finite) "a finite length of time" else "a length of time, not missing"
    abort_arg(sprintf("`%s[%d]` is %s, but must be %s.", arg, i, format(secs[[i]]), what), call)
  }
  secs
}

# Two per-element lengths recycled against `x` (of size `n`) and each other
# by vctrs' rule; the routine recycles a size-1 pair itself.
recycle_lengths <- function(n, a, b, args, call) {
  sizes <- c(n, length(a), length(b))
  names(sizes) <- c("x", args)
  common <- check_sizes(sizes, call)
  if (length(a) != length(b)) {
    m <- if (common == 0L) 0L else max(length(a), length(b))
    a <- rep_len(a, m)
    b <- rep_len(b, m)
  }
  list(a, b)
}
