# Joins between whole vectors: which elements of one meet which of the other,
# and the pieces and coverage depth of one vector.

join_kinds <- c("spanset", "intvl", "point")
join_types <- c("any", "within", "contains", "equals")

# Any operand as the three parts of a span set. Intervals and points are
# converted natively (points become instants), so that one sweep routine
# serves every pairing.
join_operand <- function(x, arg, call) {
  o <- operand(x, arg, join_kinds, call)
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = a,
    intvl = as_spanset_intvl_cpp(a$start, a$span),
    point = as_spanset_point_cpp(a$x)
  ), environment())
  list(size = rec[["size"]], starts = rec[["starts"]], ends = rec[["ends"]], tzone = o$tzone)
}

check_join_args <- function(type, bounds, call) {
  check_choice(type, join_types, "type", call)
  check_choice(bounds, c("[]", "()"), "bounds", call)
}

#' Overlap joins between span-set vectors
#'
#' `span_locate_overlaps()` finds which elements of `needles` meet which
#' elements of `haystack`, in one pass over both vectors rather than by
#' pairing every element with every other. `span_count_overlaps()` counts the
#' matches of each needle and `span_detect_overlaps()` tells whether it has
#' any.
#'
#' Needle `i` matches haystack element `j` exactly when the element-wise verb
#' says so for that pair:
#' * `"any"`: `span_overlaps(needles[i], haystack[j], bounds)`, the two share
#'   time;
#' * `"within"`: `span_within(needles[i], haystack[j], bounds)`, the needle
#'   lies inside the haystack element;
#' * `"contains"`: `span_within(haystack[j], needles[i], bounds)`;
#' * `"equals"`: the two elements are the same set of spans. `bounds` plays
#'   no part here.
#'
#' A missing element matches nothing. An empty element overlaps nothing, lies
#' within nothing and contains nothing, as in the element-wise verbs; under
#' `"equals"` it matches every empty element of the other side.
#'
#' Both vectors may be span sets, interval vectors (lubridate or ivs) or
#' date-time vectors (`POSIXct`, `POSIXlt` or `Date`), whose points take part
#' as instants; they need not have the same size. Elements of several spans
#' are compared span by span, and each matching pair of elements is reported
#' once.
#'
#' @param needles,haystack Span sets ([spanset()]), interval vectors
#'   (lubridate `Interval` or ivs) or date-time vectors (`POSIXct`, `POSIXlt`
#'   or `Date`) of points; see [spanset()].
#' @param type `"any"` (the default), `"within"`, `"contains"` or `"equals"`:
#'   the relation a pair must satisfy, as above.
#' @param bounds `"[]"` (the default) or `"()"`, as in [span_overlaps()]:
#'   whether spans are compared as closed sets (touching spans meet) or as
#'   open ones.
#' @param no_match `NA` (the default) keeps a needle without a match (a
#'   missing one included) as one row whose `haystack` is `NA`; `"drop"`
#'   leaves it out.
#' @param multiple `"all"` (the default) gives a row for every match; `"first"`
#'   and `"last"` only the match with the smallest or largest haystack
#'   position, and `"any"` whichever match is found first, which is the
#'   cheapest.
#' @return `span_locate_overlaps()`: a data frame with integer columns
#'   `needles` and `haystack`, positions in the two vectors, one row per
#'   matching pair, ordered by needle and then by haystack position.
#'   `span_count_overlaps()`: an integer vector with the number of matches of
#'   each needle. `span_detect_overlaps()`: a logical vector, whether each
#'   needle has a match. Both give `NA` for a missing needle.
#' @name span_locate_overlaps
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' meetings <- spanset(t(c("09:00", "11:00", "14:00")), t(c("10:00", "12:00", "15:00")))
#' proposed <- spanset(t(c("08:00", "09:30", "12:00", "16:00")),
#'                     t(c("08:30", "11:30", "13:00", "17:00")))
#'
#' # which proposals clash with which meetings
#' span_locate_overlaps(proposed, meetings)
#' span_locate_overlaps(proposed, meetings, no_match = "drop")
#' # touching is not clashing under open bounds
#' span_locate_overlaps(proposed, meetings, bounds = "()", no_match = "drop")
#' span_locate_overlaps(proposed, meetings, multiple = "first")
#'
#' # points in time, as instants
#' span_locate_overlaps(t(c("09:15", "13:00")), meetings, type = "within")
span_locate_overlaps <- function(needles, haystack, type = "any", bounds = "[]",
                                 no_match = NA, multiple = "all") {
  call <- environment()
  check_join_args(type, bounds, call)
  if (!(identical(no_match, NA) || identical(no_match, "drop"))) {
    got <- if (is.character(no_match) && length(no_match) == 1L) paste0('"', no_match, '"') else describe(no_match)
    abort_arg(sprintf('`no_match` must be NA or "drop", not %s.', got), call)
  }
  check_choice(multiple, c("all", "first", "last", "any"), "multiple", call)
  a <- join_operand(needles, "needles", call)
  b <- join_operand(haystack, "haystack", call)
  routine(spanset_spanset_locate_overlaps_cpp(a$size, a$starts, a$ends, b$size, b$starts, b$ends,
                                      type, bounds, multiple, is.na(no_match)), environment(), "needles", "haystack")
}

#' @rdname span_locate_overlaps
#' @export
#' @examples
#'
#' span_count_overlaps(proposed, meetings)
#' span_detect_overlaps(proposed, meetings)
span_count_overlaps <- function(needles, haystack, type = "any", bounds = "[]") {
  call <- environment()
  check_join_args(type, bounds, call)
  a <- join_operand(needles, "needles", call)
  b <- join_operand(haystack, "haystack", call)
  routine(spanset_spanset_count_overlaps_cpp(a$size, a$starts, a$ends, b$size, b$starts, b$ends, type, bounds), environment(), "needles", "haystack")
}

#' @rdname span_locate_overlaps
#' @export
span_detect_overlaps <- function(needles, haystack, type = "any", bounds = "[]") {
  call <- environment()
  check_join_args(type, bounds, call)
  a <- join_operand(needles, "needles", call)
  b <- join_operand(haystack, "haystack", call)
  routine(spanset_spanset_detect_overlaps_cpp(a$size, a$starts, a$ends, b$size, b$starts, b$ends, type, bounds), environment(), "needles", "haystack")
}

#' Disjoint pieces and coverage depth of a span-set vector
#'
#' `span_splits()` cuts all the spans of a vector at every span end, giving
#' the pieces of time over which the same spans are running.
#' `span_coverage()` gives the maximal pieces of time covered by the same
#' number of spans, with that number.
#'
#' Spans are closed sets here, as under the default bounds of the other verbs:
#' where one span ends at the moment another begins, that moment is covered by
#' both, and it is a piece of its own, of zero length. So is every instant.
#' Neighbouring pieces share their ends. Missing and empty elements add
#' nothing. The spans of one element never overlap, so counting spans is
#' counting elements.
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate
#'   `Interval` or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`)
#'   of points (instants); see [spanset()].
#' @return `span_splits()`: a span-set vector in the time zone of `x`, one
#'   span per piece, in time order. `span_coverage()`: a data frame with
#'   date-time columns `start` and `end` in the time zone of `x` and an
#'   integer column `count` (at least 1), one row per piece, in time order;
#'   gaps covered by nothing have no row.
#' @name span_splits
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' shifts <- spanset(t(c("08:00", "12:00", "10:00")), t(c("12:00", "16:00", "14:00")))
#' span_splits(shifts)
#' span_coverage(shifts)
span_splits <- function(x) {
  o <- join_operand(x, "x", environment())
  new_spanset_record(routine(spanset_splits_cpp(o$size, o$starts, o$ends), environment()), o$tzone)
}

#' @rdname span_splits
#' @export
span_coverage <- function(x) {
  o <- join_operand(x, "x", environment())
  routine(spanset_coverage_cpp(o$size, o$starts, o$ends, o$tzone), environment())
}
