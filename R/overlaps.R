# Joins between whole vectors: which elements of one meet which of the other,
# and the pieces and coverage depth of one vector.

join_kinds <- c("spanset", "intvl", "point")
join_types <- c("any", "within", "contains", "equals", "starts", "ends")

# Any operand as a span-set record. Intervals and points are
# converted natively (points become instants), so that one sweep routine
# serves every pairing.
join_operand <- function(x, arg, call) {
  o <- operand(x, arg, join_kinds, call)
  a <- o$args
  rec <- routine(switch(o$kind,
    spanset = a$rec,
    intvl = as_spanset_intvl_rec_cpp(a$start, a$span),
    point = as_spanset_point_rec_cpp(a$x)
  ), environment())
  list(rec = rec, size = if (is.object(rec)) vctrs::field(rec, "size") else rec[["size"]], tzone = o$tzone)
}

check_no_match <- function(no_match, call) {
  if (!(identical(no_match, NA) || identical(no_match, "drop"))) {
    got <- if (is.character(no_match) && length(no_match) == 1L) paste0('"', no_match, '"') else describe(no_match)
    abort_arg(sprintf('`no_match` must be NA or "drop", not %s.', got), call)
  }
}

check_join_args <- function(type, bounds, call) {
  check_choice(type, join_types, "type", call)
  check_choice(bounds, c("[]", "()"), "bounds", call)
}

# The tolerances of a join in seconds, or NULL when both are 0 (the plain
# routines serve that). A gap only makes sense where spans may lie apart.
join_tolerances <- function(max_gap, min_overlap, type, call) {
  gap <- check_gap(max_gap, call, "max_gap")
  overlap <- check_gap(min_overlap, call, "min_overlap")
  if (gap > 0 && type != "any") {
    abort_arg(sprintf(paste0(
      '`max_gap` only applies to `type = "any"`, not "%s": a pair of that type shares time ',
      "by definition. Use `min_overlap` to ask for more shared time."), type), call)
  }
  if (gap > 0 && overlap > 0) {
    abort_arg(paste0("`max_gap` and `min_overlap` cannot both be above 0: one lets spans lie ",
                     "apart, the other makes them share time."), call)
  }
  if (gap == 0 && overlap == 0) return(NULL)
  list(max_gap = gap, min_overlap = overlap)
}

# The key groups of a join, as integer ids for the routines: NULL when the
# join is not grouped. The two sides' keys are matched once, by grouping
# them together, so the routine only ever compares small integers. Missing
# keys are equal to each other, as vctrs compares them.
join_keys <- function(needles_by, haystack_by, n_needles, n_haystack, call) {
  if (is.null(needles_by) && is.null(haystack_by)) return(NULL)
  if (is.null(needles_by) || is.null(haystack_by)) {
    given <- if (is.null(needles_by)) "haystack_by" else "needles_by"
    absent <- if (is.null(needles_by)) "needles_by" else "haystack_by"
    abort_arg(sprintf("`%s` is given but `%s` is not: a join within groups needs the keys of both sides.",
                      given, absent), call)
  }
  gx <- group_rows(needles_by, n_needles, "needles_by", "needles", call, sort = FALSE)
  gy <- group_rows(haystack_by, n_haystack, "haystack_by", "haystack", call, sort = FALSE)
  if (gx$positions || gy$positions) {
    if (!(gx$positions && gy$positions)) {
      abort_arg(sprintf(paste0(
        "`%s` is a list of row positions but `%s` is not: give both sides as positions ",
        "(group g of one side meets group g of the other) or both as keys."),
        if (gx$positions) "needles_by" else "haystack_by", if (gx$positions) "haystack_by" else "needles_by"),
        call)
    }
    if (length(gx$runs) != length(gy$runs)) {
      abort_arg(sprintf(paste0(
        "`needles_by` and `haystack_by` must list the same number of position groups ",
        "(group g of one side meets group g of the other), not %d and %d."),
        length(gx$runs), length(gy$runs)), call)
    }
    x <- group_ids(gx, n_needles)
    y <- group_ids(gy, n_haystack, offset = n_needles)
    return(list(x = x, y = y, n = max(c(length(gx$runs), x, y, 0L))))
  }
  # Integer ids over a range not much wider than the rows (sensor numbers,
  # say) are group ids already, up to a shift: no hashing needed.
  if (is.integer(needles_by) && is.integer(haystack_by) && !is.object(needles_by) &&
      !is.object(haystack_by) && n_needles + n_haystack > 0L) {
    # min() and max() of no values warn and give Inf, which fails the test
    lo <- suppressWarnings(as.double(min(min(needles_by, na.rm = TRUE), min(haystack_by, na.rm = TRUE))))
    width <- suppressWarnings(as.double(max(max(needles_by, na.rm = TRUE), max(haystack_by, na.rm = TRUE)))) - lo + 1
    if (is.finite(width) && width <= 2 * (n_needles + n_haystack) && lo > -.Machine$integer.max) {
      na_id <- as.integer(width) + 1L
      off <- as.integer(lo - 1)
      shift <- function(k) {
        # Ids from 1 already, the common case, go as they are.
        if (off == 0L && !anyNA(k)) return(k)
        id <- k - off
        if (anyNA(k)) id[is.na(k)] <- na_id
        id
      }
      return(list(x = shift(needles_by), y = shift(haystack_by), n = na_id))
    }
  }
  ptype <- vctrs::vec_ptype2(needles_by, haystack_by, x_arg = "needles_by", y_arg = "haystack_by",
                             call = call)
  id <- vctrs::vec_group_id(vctrs::vec_c(needles_by, haystack_by, .ptype = ptype, .error_call = call))
  list(x = id[seq_len(n_needles)], y = id[n_needles + seq_len(n_haystack)], n = attr(id, "n"))
}

# The key groups of a self-join; no ids at all when it is not grouped.
self_keys <- function(needles_by, haystack_by, n, call) {
  if (!is.null(haystack_by)) {
    abort_arg("`haystack_by` must be NULL in a self-join (no `haystack`): `needles_by` groups the one vector.",
              call)
  }
  if (is.null(needles_by)) return(list(x = integer(), n = 0L))
  g <- group_rows(needles_by, n, "needles_by", "needles", call, sort = FALSE)
  if (!g$positions) {
    id <- vctrs::vec_group_id(needles_by)
    return(list(x = as.integer(id), n = attr(id, "n")))
  }
  x <- group_ids(g, n)
  list(x = x, n = max(c(length(g$runs), x, 0L)))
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
#' * `"starts"`: the two begin at the same moment (the first start of each
#'   element) and overlap as `"any"` says: under `"[]"` that is always so,
#'   under `"()"` they must share more than that moment, so an instant
#'   matches nothing.
#' * `"ends"`: the same with the last end of each element.
#'
#' @section Tolerances:
#' `max_gap` loosens `"any"`: spans up to `max_gap` seconds apart count as
#' overlapping (under `"()"`, less than `max_gap` apart), so instants and
#' spans near each other meet. It applies to `type = "any"` only, as the
#' other types describe pairs that share time; a gap with them is an error.
#' `min_overlap` tightens every type: a pair must also share at least that
#' many seconds of time, summed over the spans of the two elements; with a
#' `min_overlap` above 0 two empty elements are no longer equal matches, and
#' `bounds` no longer matters to `"any"`. The two cannot be used together.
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
#' @section Joins within groups:
#' With `needles_by` and `haystack_by`, needle `i` can only match haystack
#' element `j` whose key is equal to its own: the same employee, vehicle or
#' room. The result is that of joining each group on its own, in one pass
#' and with the positions of the whole vectors. Keys are compared as vctrs
#' compares them (a data frame row by row, a missing key equal to a missing
#' key), after casting both sides to a common type; a key found on one side
#' only matches nothing.
#'
#' @section Self-joins:
#' Leave out `haystack` to join `needles` with itself. An element is never
#' its own match. `span_locate_overlaps()` lists each pair once, as
#' `needles < haystack` where the relation holds both ways (any overlap,
#' equality, or two elements each within the other), so that a pair and its
#' mirror image are one row; `no_match` and `multiple` then apply to those
#' rows. `span_count_overlaps()` and `span_detect_overlaps()` count, for each
#' element, the other elements it matches, so a pair counts for both of its
#' elements. `needles_by` groups a self-join; `haystack_by` is then not used.
#'
#' @param needles,haystack Span sets ([spanset()]), interval vectors
#'   (lubridate `Interval` or ivs) or date-time vectors (`POSIXct`, `POSIXlt`
#'   or `Date`) of points; see [spanset()]. Leave out `haystack` for a
#'   self-join of `needles` (see below).
#' @param type `"any"` (the default), `"within"`, `"contains"`, `"equals"`,
#'   `"starts"` or `"ends"`: the relation a pair must satisfy, as above.
#' @param bounds `"[]"` (the default) or `"()"`, as in [span_overlaps()]:
#'   whether spans are compared as closed sets (touching spans meet) or as
#'   open ones.
#' @param no_match `NA` (the default) keeps a needle without a match (a
#'   missing one included) as one row whose `haystack` is `NA`; `"drop"`
#'   leaves it out.
#' @param multiple `"all"` (the default) gives a row for every match.
#'   `"first"` and `"last"` give only the match with the smallest or largest
#'   position in `haystack`: they order by position, not by time, so for "the
#'   latest match" sort `haystack` by time first (or use
#'   [span_locate_nearest()] for as-of joins). `"any"` gives whichever match
#'   is found first, which is the cheapest.
#' @param needles_by,haystack_by Keys of the elements of `needles` and
#'   `haystack`, one per element: a vector of any kind, or a data frame for
#'   keys of several columns (see "Grouping" in [span_squash_by()]). Given
#'   together (or `needles_by` alone in a self-join), they restrict matches to
#'   equal keys; `NULL` (the default) joins the whole vectors. Both may
#'   instead be plain lists of position groups, of the same length: group `g`
#'   of the needles then meets only group `g` of the haystack, and an element
#'   in no group matches nothing.
#' @param max_gap,min_overlap Lengths of time (a number of seconds, a
#'   `difftime`, a lubridate `Duration` or text such as `"15 mins"`) of at
#'   least 0: how far apart spans
#'   may lie and still meet (`"any"` only), and how much time a pair must
#'   share; see "Tolerances". Both default to 0.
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
#'
#' # within groups: each proposal clashes only with meetings in its own room
#' room <- c("blue", "red", "blue")
#' wanted <- c("red", "blue", "blue", "red")
#' span_locate_overlaps(proposed, meetings, needles_by = wanted, haystack_by = room,
#'                      no_match = "drop")
#'
#' # a self-join: which shifts of the same person overlap, each pair once
#' shifts <- spanset(t(c("08:00", "11:00", "09:00", "12:00")),
#'                   t(c("12:00", "15:00", "17:00", "13:00")))
#' person <- c("ann", "ann", "bob", "bob")
#' span_locate_overlaps(shifts, needles_by = person, no_match = "drop")
span_locate_overlaps <- function(needles, haystack, type = "any", bounds = "[]",
                                 no_match = NA, multiple = "all",
                                 needles_by = NULL, haystack_by = NULL,
                                 max_gap = 0, min_overlap = 0) {
  call <- environment()
  check_join_args(type, bounds, call)
  tol <- join_tolerances(max_gap, min_overlap, type, call)
  check_no_match(no_match, call)
  check_choice(multiple, c("all", "first", "last", "any"), "multiple", call)
  a <- join_operand(needles, "needles", call)
  if (missing(haystack)) {
    k <- self_keys(needles_by, haystack_by, length(a$size), call)
    return(routine(if (is.null(tol)) {
      spanset_locate_overlaps_self_cpp(a$rec, k$x, k$n,
                                       type, bounds, multiple, is.na(no_match))
    } else {
      spanset_locate_overlaps_self_tol_cpp(a$rec, k$x, k$n, type, bounds, multiple,
                                           is.na(no_match), tol$max_gap, tol$min_overlap)
    }, call, "needles"))
  }
  b <- join_operand(haystack, "haystack", call)
  k <- join_keys(needles_by, haystack_by, length(a$size), length(b$size), call)
  routine(if (!is.null(tol)) {
    spanset_spanset_locate_overlaps_tol_cpp(a$rec, b$rec,
                                            k$x %||% integer(), k$y %||% integer(), k$n %||% 0L,
                                            type, bounds, multiple, is.na(no_match),
                                            tol$max_gap, tol$min_overlap)
  } else if (is.null(k)) {
    spanset_spanset_locate_overlaps_cpp(a$rec, b$rec,
                                        type, bounds, multiple, is.na(no_match))
  } else {
    spanset_spanset_locate_overlaps_by_cpp(a$rec, b$rec,
                                           k$x, k$y, k$n, type, bounds, multiple, is.na(no_match))
  }, call, "needles", "haystack")
}

#' @rdname span_locate_overlaps
#' @export
#' @examples
#'
#' span_count_overlaps(proposed, meetings)
#' span_detect_overlaps(proposed, meetings)
#'
#' # how many other shifts of the same person each shift overlaps
#' span_count_overlaps(shifts, needles_by = person)
#' span_detect_overlaps(shifts, needles_by = person)
span_count_overlaps <- function(needles, haystack, type = "any", bounds = "[]",
                                needles_by = NULL, haystack_by = NULL,
                                max_gap = 0, min_overlap = 0) {
  call <- environment()
  check_join_args(type, bounds, call)
  tol <- join_tolerances(max_gap, min_overlap, type, call)
  a <- join_operand(needles, "needles", call)
  if (missing(haystack)) {
    k <- self_keys(needles_by, haystack_by, length(a$size), call)
    return(routine(if (is.null(tol)) {
      spanset_count_overlaps_self_cpp(a$rec, k$x, k$n, type, bounds)
    } else {
      spanset_count_overlaps_self_tol_cpp(a$rec, k$x, k$n, type, bounds,
                                          tol$max_gap, tol$min_overlap)
    }, call, "needles"))
  }
  b <- join_operand(haystack, "haystack", call)
  k <- join_keys(needles_by, haystack_by, length(a$size), length(b$size), call)
  routine(if (!is.null(tol)) {
    spanset_spanset_count_overlaps_tol_cpp(a$rec, b$rec,
                                           k$x %||% integer(), k$y %||% integer(), k$n %||% 0L,
                                           type, bounds, tol$max_gap, tol$min_overlap)
  } else if (is.null(k)) {
    spanset_spanset_count_overlaps_cpp(a$rec, b$rec,
                                       type, bounds)
  } else {
    spanset_spanset_count_overlaps_by_cpp(a$rec, b$rec,
                                          k$x, k$y, k$n, type, bounds)
  }, call, "needles", "haystack")
}

#' @rdname span_locate_overlaps
#' @export
span_detect_overlaps <- function(needles, haystack, type = "any", bounds = "[]",
                                 needles_by = NULL, haystack_by = NULL,
                                 max_gap = 0, min_overlap = 0) {
  call <- environment()
  check_join_args(type, bounds, call)
  tol <- join_tolerances(max_gap, min_overlap, type, call)
  a <- join_operand(needles, "needles", call)
  if (missing(haystack)) {
    k <- self_keys(needles_by, haystack_by, length(a$size), call)
    return(routine(if (is.null(tol)) {
      spanset_detect_overlaps_self_cpp(a$rec, k$x, k$n, type, bounds)
    } else {
      spanset_detect_overlaps_self_tol_cpp(a$rec, k$x, k$n, type, bounds,
                                           tol$max_gap, tol$min_overlap)
    }, call, "needles"))
  }
  b <- join_operand(haystack, "haystack", call)
  k <- join_keys(needles_by, haystack_by, length(a$size), length(b$size), call)
  routine(if (!is.null(tol)) {
    spanset_spanset_detect_overlaps_tol_cpp(a$rec, b$rec,
                                            k$x %||% integer(), k$y %||% integer(), k$n %||% 0L,
                                            type, bounds, tol$max_gap, tol$min_overlap)
  } else if (is.null(k)) {
    spanset_spanset_detect_overlaps_cpp(a$rec, b$rec,
                                        type, bounds)
  } else {
    spanset_spanset_detect_overlaps_by_cpp(a$rec, b$rec,
                                           k$x, k$y, k$n, type, bounds)
  }, call, "needles", "haystack")
}


#' Disjoint pieces and coverage depth of a span-set vector
#'
#' `span_splits()` cuts all the spans of a vector at every span end, giving
#' the pieces of time over which the same spans are running.
#' `span_coverage()` gives the maximal pieces of time covered by the same
#' number of spans, with that number.
#'
#' Under the default `bounds = "[]"` spans are closed sets, as under the
#' default bounds of the other verbs: where one span ends at the moment
#' another begins, that moment is covered by both, and it is a piece of its
#' own, of zero length. So is every instant. Under `bounds = "()"` spans are
#' open: a moment where spans only touch is covered by neither, so it is no
#' piece (the pieces on either side of it stay apart), and instants cover
#' nothing. That is the count to take for occupancy, where one stay ends as
#' the next begins: the largest `count` is then the most spans running at
#' once over some stretch of time. Neighbouring pieces share their ends.
#' Missing and empty elements add nothing. The spans of one element never
#' overlap, so counting spans is counting elements.
#'
#' With `by`, the pieces are taken within each group of elements on its own.
#'
#' @param x A span set ([spanset()]), an interval vector (lubridate
#'   `Interval` or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`)
#'   of points (instants); see [spanset()].
#' @param bounds `"[]"` (the default) or `"()"`: whether spans are closed
#'   sets, which cover the moments where they touch, or open ones, as above.
#' @param by `NULL` (the default), or the groups, read as `by` of
#'   [span_squash_by()] reads them: a grouping vector of the size of `x` (groups
#'   in sorted order with a missing value last, strings compared byte by byte,
#'   factors in level order), a data frame of grouping columns, or a plain
#'   list of position groups (in list order) that name each element at most
#'   once.
#' @return `span_splits()`: a span-set vector in the time zone of `x`, one
#'   span per piece, in time order. `span_coverage()`: a data frame with
#'   date-time columns `start` and `end` in the time zone of `x` and an
#'   integer column `count` (at least 1), one row per piece, in time order;
#'   gaps covered by nothing have no row. With `by`, both give a data frame
#'   whose first columns hold the group keys (a column named as
#'   `span_squash_by(keys = TRUE)` names it, or the columns of a data frame
#'   `by`), group by group: `span_splits()` with the pieces
#'   in a span-set column `spans`, `span_coverage()` with `start`, `end` and
#'   `count`. A group without spans has no rows.
#' @name span_splits
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' shifts <- spanset(t(c("08:00", "12:00", "10:00")), t(c("12:00", "16:00", "14:00")))
#' span_splits(shifts)
#' span_coverage(shifts)
#'
#' # occupancy: a bed freed at 12:00 and taken again at once is one bed, not
#' # two, so count with open bounds
#' beds <- spanset(t(c("08:00", "12:00", "09:00")), t(c("12:00", "16:00", "13:00")))
#' max(span_coverage(beds)$count)
#' occupancy <- span_coverage(beds, bounds = "()")
#' occupancy
#' max(occupancy$count)
#'
#' # per ward
#' ward <- c("north", "north", "south")
#' span_coverage(beds, bounds = "()", by = ward)
#' span_splits(beds, bounds = "()", by = ward)
span_splits <- function(x, bounds = "[]", by = NULL) {
  call <- environment()
  check_choice(bounds, c("[]", "()"), "bounds", call)
  o <- join_operand(x, "x", call)
  if (is.null(by)) {
    return(new_spanset_record(routine(spanset_splits_cpp(o$rec, bounds), call), o$tzone))
  }
  g <- group_rows(by, length(o$size), "by", "x", call)
  res <- routine(spanset_splits_runs_cpp(o$rec, g$order, g$runs, bounds), call)
  keyed_rows(g$keys, res$group, vctrs::data_frame(spans = new_spanset_record(res$spans, o$tzone)),
             key_name(substitute(by)))
}

#' @rdname span_splits
#' @export
span_coverage <- function(x, bounds = "[]", by = NULL) {
  call <- environment()
  check_choice(bounds, c("[]", "()"), "bounds", call)
  o <- join_operand(x, "x", call)
  if (is.null(by)) {
    return(routine(spanset_coverage_cpp(o$rec, bounds, o$tzone), call))
  }
  g <- group_rows(by, length(o$size), "by", "x", call)
  res <- routine(spanset_coverage_runs_cpp(o$rec, g$order, g$runs, bounds, o$tzone), call)
  keyed_rows(g$keys, res$group, res[-1], key_name(substitute(by)))
}

# Rows of `values` with the keys of their groups (positions in `keys`) in
# front: a column named as span_squash_by(keys = TRUE) names it, or the
# columns of data-frame keys.
keyed_rows <- function(keys, group, values, name) {
  key <- vctrs::vec_slice(keys, group)
  if (!is.data.frame(key)) {
    if (name %in% names(values)) name <- "group"
    key <- vctrs::data_frame(key = key)
    names(key) <- name
  }
  vctrs::vec_cbind(key, values)
}

