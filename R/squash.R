# Merging many elements into one.

squash_kinds <- c("spanset", "intvl", "point")

#' Squash elements into one span set
#'
#' `span_squash()` merges every element of `x` into a single span set: all
#' their spans, sorted, with overlapping and touching spans joined.
#' `span_squash_by()` does the same for each group of elements.
#'
#' Date-time points take part as instants. An instant inside or on the edge
#' of another span disappears into it.
#'
#' `span_squash()` of a size-0 vector is one empty element. With
#' `na_rm = FALSE` any missing element makes the result missing; with
#' `na_rm = TRUE` missing elements are passed over, and only a vector of
#' nothing but missing elements gives a missing result.
#'
#' With `at_least = k` the result is the time covered by at least `k`
#' elements of the vector (or group), rather than by any; `"all"` asks for
#' every element, which is their intersection. Each element counts once at a
#' point, however many of its spans reach it, and spans are closed, so two
#' elements that only touch both cover the instant where they meet. An empty
#' element covers nothing but still counts as an element, so `"all"` over a
#' vector holding one is empty; elements passed over by `na_rm` do not count.
#'
#' With `bounds = "()"` only time inside the spans counts, not their ends
#' or instants: a point is kept where the insides of `at_least` elements
#' cover it, so pieces of zero length never appear. Back-to-back shifts
#' (one ending at 14:00, the next starting then) overlap in the instant
#' `{14:00}` under the default `"[]"`, and not at all under `"()"`. Where
#' the count falls short at a single point only, the time on both sides
#' still makes one span, as closed spans cannot leave out a point. Without
#' `gap` the result is that of `"[]"` less its isolated instants
#' ([span_sift()]); under `"()"` the instants are gone before `gap` joins
#' anything, so they bridge no gaps. With `at_least = 1` it is the union
#' without the instants that lie outside every span.
#'
#' With `gap`, spans of the result that are at most `gap` apart are joined
#' into one, after `at_least` is applied: `gap = 0` (the default) joins
#' only spans that touch, as the union always does.
#'
#' @section Grouping:
#' Every argument that groups elements (`by` here and in [span_coverage()]
#' and [span_splits()], `needles_by` and `haystack_by` of the overlap joins,
#' `group` of the plots) follows one rule, so the same value is accepted or
#' refused, and makes the same groups, everywhere. A plain list is position
#' groups; a data frame groups by its columns together; every other vector
#' groups by value, compared as a whole (a clock date or a `POSIXlt` by its
#' time, not as the list it is made of).
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate
#'   `Interval` or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`)
#'   of points; see [spanset()].
#' @param by The groups, read by the same rule as every argument that groups
#'   (see "Grouping" below):
#'   * a grouping vector of the size of `x`: one result element per distinct
#'     value, in sorted order with a missing value last, strings compared byte
#'     by byte (the C locale, as `dplyr::arrange()` does) so that the order is
#'     the same on every machine; a factor's groups come in the order of its
#'     levels. That is not the order of `sort(unique(by))`, which follows the
#'     session's collation (`"bob"` before `"Zed"` there, after it here): pair
#'     the result with the keys this verb returns (`keys = TRUE`), never with a
#'     separately sorted vector. Any vector counts, records included: a
#'     `POSIXlt`, a clock `year_month_day`, a span set;
#'   * a data frame of grouping columns: one group per distinct row, sorted by
#'     the columns in turn;
#'   * a plain `list` (no class) of integer vectors of positions in `x` (from
#'     1 to its size, any order) that name each element at most once: one
#'     result element per list element, in list order. An empty group gives a
#'     missing element. A list that names an element twice is refused, as is
#'     anything else: to group by several key vectors, put them in a data
#'     frame.
#' @param na_rm `FALSE` (the default) or `TRUE`: whether missing elements are
#'   passed over rather than making the group's result missing.
#' @param gap The longest gap between two spans of the result that still
#'   joins them: a number of seconds, a `difftime`, a lubridate `Duration` or
#'   text such as `"30 mins"` (a number and a unit from seconds to weeks; a
#'   day is 86,400 seconds), at least 0 (may be `Inf`).
#' @param at_least How many elements must cover a point for it to be kept: a
#'   whole number of at least 1 (the default 1 gives the union), or `"all"`
#'   for every element of the vector or group (the intersection). A number
#'   larger than the elements there are gives an empty result.
#' @param bounds `"[]"` (the default) or `"()"`: whether the spans count as
#'   closed, ends and instants included, or open, so that only time of
#'   positive length inside them is counted (see Details), as `bounds` of
#'   [span_coverage()].
#' @param na.rm The same as `na_rm`, under the name base R's summaries use;
#'   when given, it wins.
#' @param keys `FALSE` (the default) or `TRUE`: whether `span_squash_by()`
#'   returns a data frame with the group keys and the span sets (column
#'   `spans`) rather than the span sets alone, one row per group. The keys
#'   are the columns of a data frame `by`, under their own names; or one
#'   column holding the distinct values of a grouping vector (or the names or
#'   positions of a list of groups), named after `by` when it is written as a
#'   name or a column (`person`, `df$person` and `df[["person"]]` all give
#'   `person`), and `group` otherwise.
#' @return A span-set vector in the time zone of `x`: of size 1 for
#'   `span_squash()`, with one element per group for `span_squash_by()`; or,
#'   with `keys = TRUE`, a data frame of the keys and that vector.
#' @seealso [set_semantics] for the set semantics of every verb.
#' @name span_squash
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' x <- spanset(t(c("09:00", "10:00", "13:00", "14:00")), t(c("10:00", "11:30", "15:00", "14:30")))
#' span_squash(x)
#' span_squash(c(x, NA))
#' span_squash(c(x, NA), na_rm = TRUE)
#' span_squash(c(x, NA), na.rm = TRUE)
#'
#' # activity at most 90 minutes apart is one session; an hour is too short
#' span_squash(x, gap = as.difftime(90, units = "mins"))
#' span_squash(x, gap = 3600)
#'
#' # when at least two of the elements overlap, and when all of them do
#' span_squash(x, at_least = 2)
#' span_squash(x[1:2], at_least = "all")
#'
#' # back-to-back shifts and a trainee's: when do two people work at once?
#' # The hand-over is an instant under closed bounds, and gone under open ones
#' shifts <- spanset(t(c("06:00", "14:00", "10:00")), t(c("14:00", "22:00", "12:00")))
#' span_squash(shifts, at_least = 2)
#' span_squash(shifts, at_least = 2, bounds = "()")
span_squash <- function(x, na_rm = FALSE, gap = 0, at_least = 1, na.rm = na_rm, bounds = "[]") {
  call <- environment()
  na_rm <- check_flag(na.rm, if (missing(na.rm)) "na_rm" else "na.rm", call)
  gap <- check_gap(gap, call)
  at_least <- check_at_least(at_least, call)
  check_choice(bounds, c("[]", "()"), "bounds", call)
  o <- operand(x, "x", squash_kinds, call)
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = spanset_squash_bounds_cpp(a$rec, na_rm, gap, at_least, bounds),
    intvl = intvl_squash_bounds_cpp(a$start, a$span, na_rm, gap, at_least, bounds),
    # a point is the range from itself to itself
    point = range_squash_bounds_cpp(a$x, a$x, na_rm, gap, at_least, bounds)
  ), call)
  new_spanset_record(rec, o$tzone)
}

#' @rdname span_squash
#' @export
#' @examples
#'
#' who <- c("ann", "bob", "ann", "bob")
#' busy <- span_squash_by(x, who, keys = TRUE)
#' busy
#' busy$spans[busy$who == "bob"]
#' span_squash_by(x, list(1:2, c(4, 3), integer()))
#'
#' # one row per person in a data frame; the keys travel with the spans
#' meetings <- data.frame(person = who, when = x)
#' span_squash_by(meetings$when, meetings$person, keys = TRUE)
#' if (requireNamespace("dplyr", quietly = TRUE)) {
#'   dplyr::summarise(dplyr::group_by(meetings, person), busy = span_squash(when))
#' }
#' # when two or more of each person's elements overlap
#' span_squash_by(c(x, x[1]), c(who, "ann"), at_least = 2, keys = TRUE)
#' # double-booked rooms: bookings back to back are no clash under "()"
#' room <- c("A", "A", "B", "B")
#' span_squash_by(x, room, at_least = 2, bounds = "()", keys = TRUE)
#' span_squash_by(x, who, gap = 3 * 3600, keys = TRUE)
span_squash_by <- function(x, by, na_rm = FALSE, keys = FALSE, gap = 0, at_least = 1, na.rm = na_rm,
                           bounds = "[]") {
  call <- environment()
  by_name <- key_name(substitute(by))
  na_rm <- check_flag(na.rm, if (missing(na.rm)) "na_rm" else "na.rm", call)
  check_flag(keys, "keys", call)
  gap <- check_gap(gap, call)
  at_least <- check_at_least(at_least, call)
  check_choice(bounds, c("[]", "()"), "bounds", call)
  o <- operand(x, "x", squash_kinds, call)
  a <- o$args
  g <- group_rows(by, o$n, "by", "x", call)
  rec <- routine(switch(o$kind,
    spanset = spanset_squash_runs_bounds_cpp(a$rec, g$order, g$runs, na_rm, gap,
                                             at_least, bounds),
    intvl = intvl_squash_runs_bounds_cpp(a$start, a$span, g$order, g$runs, na_rm, gap, at_least, bounds),
    point = range_squash_runs_bounds_cpp(a$x, a$x, g$order, g$runs, na_rm, gap, at_least, bounds)
  ), call)
  res <- new_spanset_record(rec, o$tzone)
  if (!keys) return(res)
  key <- g$keys
  spans <- vctrs::data_frame(spans = res)
  if (!is.data.frame(key)) {
    key <- list(key)
    names(key) <- by_name
    key <- vctrs::new_data_frame(key)
  }
  vctrs::vec_cbind(key, spans)
}

# The name of the key column: the grouping variable's own, read off how `by`
# was written, so that `keys = TRUE` gives the column the user would look
# for; only names and columns count, so the rule stays predictable.
key_name <- function(expr) {
  if (is.call(expr) && length(expr) == 3L &&
      (identical(expr[[1]], as.name("$")) || identical(expr[[1]], as.name("[[")))) {
    expr <- expr[[3]]
  }
  name <- if (is.name(expr)) as.character(expr) else if (is.character(expr) && length(expr) == 1L) expr
  # "spans" is taken by the span sets themselves.
  if (is.null(name) || is.na(name) || !nzchar(name) || name %in% c("spans", "...")) "group" else name
}

# `gap` (or another argument `arg`) as seconds: one length of time, not
# missing, at least 0.
check_gap <- function(gap, call, arg = "gap") {
  secs <- seconds_arg(gap, arg, call, finite = FALSE)
  if (length(secs) != 1L || secs < 0) {
    got <- if (length(secs) != 1L) sprintf("of size %d", length(secs)) else format(secs)
    abort_arg(sprintf("`%s` must be a single length of time of at least 0, not %s.", arg, got), call)
  }
  secs
}

# `at_least` as the routines take it: k >= 1, or 0 for every element.
check_at_least <- function(at_least, call) {
  if (identical(at_least, "all")) return(0)
  ok <- (is.double(at_least) || is.integer(at_least)) && !is.object(at_least) &&
    length(at_least) == 1L && is.finite(at_least) && at_least >= 1 && at_least == trunc(at_least)
  if (!ok) {
    got <- if ((is.numeric(at_least) || is.character(at_least) || is.logical(at_least)) &&
                 !is.object(at_least) && length(at_least) == 1L) {
      if (is.character(at_least)) paste0('"', at_least, '"') else format(at_least)
    } else {
      describe(at_least)
    }
    abort_arg(sprintf('`at_least` must be a whole number of at least 1 or "all", not %s.', got), call)
  }
  as.double(at_least)
}

#' Which connected piece each element belongs to
#'
#' `span_identify()` gives every element of `x` the id of the piece it falls
#' in when the elements within `gap` of each other are merged: the pieces
#' that [span_squash()] (or [span_squash_by()] with the same `by`) makes
#' with the same `gap`, but one id per element instead of one span set per
#' piece, so that the rows are kept. Page views become sessions,
#' prescriptions become eras, alarms become incidents.
#'
#' An element of several spans belongs to one piece: it joins together every
#' piece its spans reach. Ids are integers from 1, numbered in time order (by
#' the earliest start of each piece); with `by`, the pieces are taken within
#' each group on its own, and the groups are numbered one after another in
#' the order [span_squash_by()] gives them, so an id is never shared by two
#' groups. A missing or empty element gets `NA`, as does an element in none
#' of the position groups of a list `by`.
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate
#'   `Interval` or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`)
#'   of points (instants); see [spanset()].
#' @param gap Elements up to this far apart join one piece: a number of
#'   seconds, a `difftime`, a lubridate `Duration` or text such as
#'   `"30 mins"`, at least 0. With the
#'   default 0, elements join when they overlap or touch.
#' @param by `NULL` (the default), or the groups, read as `by` of
#'   [span_squash_by()]: a grouping vector, a data frame of grouping columns
#'   or a plain list of row positions.
#' @return An integer vector of the size of `x`.
#' @seealso [span_squash()] for the pieces themselves.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' views <- t(c("09:00", "09:10", "11:00", "09:20", "09:05", "13:00"))
#' user <- c("ann", "ann", "ann", "bob", "bob", "bob")
#'
#' # sessions: page views at most 30 minutes apart, per user
#' span_identify(views, gap = 1800, by = user)
#' span_identify(views, gap = 1800)
#'
#' if (requireNamespace("dplyr", quietly = TRUE)) {
#'   log <- data.frame(user = user, when = views)
#'   dplyr::mutate(log, session = span_identify(when, gap = 1800, by = user))
#' }
span_identify <- function(x, gap = 0, by = NULL) {
  call <- environment()
  gap <- check_gap(gap, call)
  o <- operand(x, "x", join_kinds, call)
  if (o$kind == "point") {
    # points need no record of instants built for them
    p <- o$args$x
    if (is.null(by)) return(routine(point_identify_cpp(p, gap), call))
    g <- group_rows(by, length(p), "by", "x", call)
    return(routine(point_identify_runs_cpp(p, g$order, g$runs, gap), call))
  }
  if (o$kind == "intvl") {
    rec <- routine(as_spanset_intvl_rec_cpp(o$args$start, o$args$span), call)
    o <- list(rec = rec, size = rec[["size"]])
  } else {
    o <- o$args
  }
  if (is.null(by)) return(routine(spanset_identify_cpp(o$rec, gap), call))
  g <- group_rows(by, length(o$size), "by", "x", call)
  routine(spanset_identify_runs_cpp(o$rec, g$order, g$runs, gap), call)
}
