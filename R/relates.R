# Allen's interval relations and the position tests of range algebra, read
# off each element's hull, element by element and as joins.

allen_types <- c(
  "precedes", "preceded_by", "meets", "met_by", "overlaps", "overlapped_by",
  "starts", "started_by", "during", "contains", "finishes", "finished_by", "equals"
)

# Both operands as span-set records, with vctrs' recycling rule checked here
# so that the message names the verb's arguments.
relates_operands <- function(x, y, call) {
  a <- join_operand(x, "x", call)
  b <- join_operand(y, "y", call)
  check_recyclable(length(a$size), length(b$size), call)
  list(x = a$rec, y = b$rec)
}

# One of Allen's thirteen, named in full.
check_allen <- function(type, call) {
  if (eval(quote(missing(type)), call)) abort_arg("`type` is absent but must be supplied.", call)
  check_choice(type, allen_types, "type", call)
}

relates_test <- function(x, y, type, call) {
  p <- relates_operands(x, y, call)
  routine(spanset_spanset_relates_cpp(p$x, p$y, type), call)
}

#' Allen's interval relations between span sets
#'
#' `span_relates()` tells, element by element, whether `x` stands in relation
#' `type` to `y`. The relations are Allen's thirteen, read off each element's
#' hull: with `x` from `a` to `b` and `y` from `c` to `d` (the first start and
#' the last end of each),
#'
#' | `type` | holds when | | `type` | holds when |
#' |---|---|---|---|---|
#' | `"precedes"` | `b < c` | | `"preceded_by"` | `d < a` |
#' | `"meets"` | `b == c`, `a < b`, `c < d` | | `"met_by"` | `d == a`, `c < d`, `a < b` |
#' | `"overlaps"` | `a < c < b < d` | | `"overlapped_by"` | `c < a < d < b` |
#' | `"starts"` | `a == c`, `b < d` | | `"started_by"` | `a == c`, `d < b` |
#' | `"during"` | `c < a`, `b < d` | | `"contains"` | `a < c`, `d < b` |
#' | `"finishes"` | `b == d`, `c < a` | | `"finished_by"` | `b == d`, `a < c` |
#' | `"equals"` | `a == c`, `b == d` | | | |
#'
#' Spans are closed, so two spans that "meet" share the instant where one
#' ends and the other begins; that instant is what tells meeting apart from
#' preceding. An instant on an end of a longer span starts or finishes it
#' rather than meeting it, so that any two non-empty elements stand in
#' exactly one of the thirteen relations. The relations of an element of
#' several spans are those of its hull, from its first start to its last end
#' ([span_hull()]); the gaps inside it play no part. A missing element on
#' either side gives `NA`; an empty element has no hull and stands in no
#' relation, so it gives `FALSE`.
#'
#' @section The same relations elsewhere:
#' ivs reads an interval `[a, b)` as half-open, where chronoset reads the
#' span from `a` to `b` as closed. Give both the same starts and ends and
#' every relation is the same: ivs' `"meets"`, `b == c`, is the closed
#' reading's shared instant, and ivs has no instants, which are the only
#' spans where the two readings could part. For IRanges' integer ranges,
#' which are closed and hold whole positions, the range `start:end` stands
#' for the span from `start` to `end + 1`: `pcompare()`'s codes (once
#' `compare()`) then name the
#' same relations (`-6` precedes, `-5` meets, `-4` overlaps, `-3` finished
#' by, `-2` contains, `-1` starts, `0` equals, and `1` to `6` their
#' inverses).
#'
#' @param x,y Span sets ([spanset()]), interval vectors (lubridate `Interval`
#'   or ivs) or date-time vectors (`POSIXct`, `POSIXlt` or `Date`) of points,
#'   which take part as instants. Their sizes must be equal or one of them
#'   must be 1.
#' @param type One of the thirteen relations above, as a string.
#' @return A logical vector of the common size of `x` and `y`.
#' @seealso [span_locate_relates()] to find every pair of two vectors in a
#'   relation; [span_overlaps()] and [span_within()], which compare the spans
#'   themselves rather than the hulls; [span_positions] for the position tests
#'   of range algebra.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' standup <- spanset(t("09:00"), t("09:15"))
#' talks <- spanset(t(c("08:00", "09:15", "09:00", "09:05")), t(c("08:30", "10:00", "09:15", "09:10")))
#'
#' span_relates(standup, talks, "precedes")
#' span_relates(standup, talks, "meets")
#' span_relates(talks, standup, "during")
#' # the one relation each pair stands in
#' types <- c("precedes", "preceded_by", "meets", "met_by", "overlaps", "overlapped_by",
#'            "starts", "started_by", "during", "contains", "finishes", "finished_by", "equals")
#' vapply(seq_along(talks), function(i) {
#'   types[vapply(types, function(k) span_relates(standup, talks[i], k), logical(1))]
#' }, "")
span_relates <- function(x, y, type) {
  call <- environment()
  check_allen(type, call)
  relates_test(x, y, type, call)
}

#' Position tests of range algebra
#'
#' Element by element, where `x` lies against `y`, with the meaning
#' PostgreSQL's range and multirange operators give these tests:
#'
#' * `span_strictly_before()`, `<<`: `x` ends before `y` begins;
#' * `span_strictly_after()`, `>>`: `x` begins after `y` ends;
#' * `span_not_extend_right()`, `&<`: `x` ends no later than `y` ends;
#' * `span_not_extend_left()`, `&>`: `x` begins no earlier than `y` begins;
#' * `span_adjacent()`, `-|-`: one ends where the other begins, and both last.
#'
#' As on a multirange, each test reads each element's first start and last
#' end (its hull, [span_hull()]). Spans are closed, so spans that touch share
#' their instant: neither is strictly before the other. That instant is also
#' what makes them adjacent here: PostgreSQL's closed ranges that touch
#' overlap, so its `-|-` never holds between two of them, and `span_adjacent()`
#' answers what `-|-` answers for the half-open ranges `[start, end)` (Allen's
#' "meets" either way round, see [span_relates()]). A missing element on
#' either side gives `NA`; an empty one gives `FALSE`, as the server's empty
#' multirange does.
#'
#' @inheritParams span_relates
#' @return A logical vector of the common size of `x` and `y`.
#' @name span_positions
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' morning <- spanset(t("09:00"), t("12:00"))
#' slots <- spanset(t(c("12:00", "13:00", "10:00")), t(c("13:00", "14:00", "11:00")))
#'
#' span_strictly_before(morning, slots)
#' span_adjacent(morning, slots)
#' span_not_extend_right(slots, morning)
#' span_not_extend_left(slots, morning)
span_strictly_before <- function(x, y) relates_test(x, y, "strictly_before", environment())

#' @rdname span_positions
#' @export
span_strictly_after <- function(x, y) relates_test(x, y, "strictly_after", environment())

#' @rdname span_positions
#' @export
span_not_extend_right <- function(x, y) relates_test(x, y, "not_extend_right", environment())

#' @rdname span_positions
#' @export
span_not_extend_left <- function(x, y) relates_test(x, y, "not_extend_left", environment())

#' @rdname span_positions
#' @export
span_adjacent <- function(x, y) relates_test(x, y, "adjacent", environment())

#' Joins by Allen's interval relations
#'
#' `span_locate_relates()` finds which elements of `needles` stand in
#' relation `type` to which elements of `haystack` (needle first, as in
#' `span_relates(needles[i], haystack[j], type)`), in one sweep over both
#' vectors sorted, never by pairing every element with every other.
#' `span_count_relates()` counts the matches of each needle and
#' `span_detect_relates()` tells whether it has any.
#'
#' The relations are those of [span_relates()], read off each element's hull.
#' A missing element matches nothing; neither does an empty one, which has no
#' hull. Both vectors may be span sets, interval vectors (lubridate or ivs) or
#' date-time vectors, whose points take part as instants. Keys and self-joins
#' work as in [span_locate_overlaps()]: with `needles_by` and `haystack_by`
#' only elements of equal keys pair, and without `haystack` the vector is
#' joined with itself, where an element never matches itself and
#' `span_locate_relates()` lists an `"equals"` pair once, as `needles <
#' haystack` (every other relation holds one way only).
#'
#' How much a join returns depends on the relation: `"precedes"` and
#' `"preceded_by"` pair each element with everything before or after it, so
#' on long vectors they are for counting and detecting, or for `multiple =
#' "first"`, more than for listing.
#'
#' @inheritParams span_locate_overlaps
#' @param type One of the thirteen relations of [span_relates()], as a
#'   string.
#' @return As [span_locate_overlaps()], [span_count_overlaps()] and
#'   [span_detect_overlaps()]: a data frame of integer columns `needles` and
#'   `haystack`, ordered by needle and then by haystack position; an integer
#'   vector of counts; a logical vector. A missing needle counts `NA`.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' shifts <- spanset(t(c("06:00", "14:00", "22:00")), t(c("14:00", "22:00", "23:59")))
#' breaks <- spanset(t(c("10:00", "14:00", "21:30")), t(c("10:30", "14:30", "22:00")))
#'
#' # breaks that begin a shift, and those that end one
#' span_locate_relates(breaks, shifts, "starts", no_match = "drop")
#' span_locate_relates(breaks, shifts, "finishes", no_match = "drop")
#' # shifts that hand over to the next: each meets another
#' span_locate_relates(shifts, type = "meets", no_match = "drop")
#' span_count_relates(breaks, shifts, "during")
#' span_detect_relates(breaks, shifts, "during")
span_locate_relates <- function(needles, haystack, type, no_match = NA, multiple = "all",
                                needles_by = NULL, haystack_by = NULL) {
  call <- environment()
  check_allen(type, call)
  check_no_match(no_match, call)
  check_choice(multiple, c("all", "first", "last", "any"), "multiple", call)
  a <- join_operand(needles, "needles", call)
  if (missing(haystack)) {
    k <- self_keys(needles_by, haystack_by, length(a$size), call)
    return(routine(spanset_locate_relates_self_cpp(a$rec, k$x, k$n, type, multiple, is.na(no_match)),
                   call, "needles"))
  }
  b <- join_operand(haystack, "haystack", call)
  k <- join_keys(needles_by, haystack_by, length(a$size), length(b$size), call)
  routine(spanset_spanset_locate_relates_cpp(a$rec, b$rec, k$x %||% integer(), k$y %||% integer(),
                                             k$n %||% 0L, type, multiple, is.na(no_match)),
          call, "needles", "haystack")
}

#' @rdname span_locate_relates
#' @export
span_count_relates <- function(needles, haystack, type, needles_by = NULL, haystack_by = NULL) {
  relates_tally(needles, haystack, type, needles_by, haystack_by, spanset_count_relates_self_cpp,
                spanset_spanset_count_relates_cpp, environment())
}

#' @rdname span_locate_relates
#' @export
span_detect_relates <- function(needles, haystack, type, needles_by = NULL, haystack_by = NULL) {
  relates_tally(needles, haystack, type, needles_by, haystack_by, spanset_detect_relates_self_cpp,
                spanset_spanset_detect_relates_cpp, environment())
}

# Counts and detection share their arguments and differ in the routine only.
relates_tally <- function(needles, haystack, type, needles_by, haystack_by, self_routine, pair_routine,
                          call) {
  check_allen(type, call)
  a <- join_operand(needles, "needles", call)
  if (eval(quote(missing(haystack)), call)) {
    k <- self_keys(needles_by, haystack_by, length(a$size), call)
    return(routine(self_routine(a$rec, k$x, k$n, type), call, "needles"))
  }
  b <- join_operand(haystack, "haystack", call)
  k <- join_keys(needles_by, haystack_by, length(a$size), length(b$size), call)
  routine(pair_routine(a$rec, b$rec, k$x %||% integer(), k$y %||% integer(), k$n %||% 0L, type),
          call, "needles", "haystack")
}
