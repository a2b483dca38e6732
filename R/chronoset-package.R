#' chronoset: vectorised set algebra on time spans
#'
#' A span-set vector holds, in every element, either a missing value, an empty
#' set (a hole), or a list of date-time spans sorted by start that never
#' overlap. chronoset builds such vectors from date-time points, start/end
#' pairs and lubridate intervals, and works on them element by element the
#' way R works on numbers.
#'
#' @section Building span sets:
#' [spanset()] from start and end times, [as_spanset()] from date-time points
#' (`POSIXct`, `POSIXlt` or `Date`), lubridate `Interval` objects, ivs
#' intervals or span sets, and [is_spanset()] to test; [as_interval()],
#' [as_iv()] and `as.data.frame()` convert back. `as.character()` writes the
#' text form for files, which `as_spanset()` reads back.
#' Span-set vectors are built on vctrs: they subset, combine with `c()`,
#' repeat, recycle and sit in data frames like any other vector, and keep
#' their time zone, which is used only for display and for the date-times
#' read back out.
#'
#' @section Verbs:
#' * Set algebra, element by element: [span_union()], [span_intersect()],
#'   [span_setdiff()], [span_symdiff()], [span_complement()] (also within a
#'   window), [span_invert()], [span_hull()], [span_sift()];
#'   [set_semantics] sets out how they read spans and instants.
#' * Relations into logical vectors: [span_within()], [span_overlaps()].
#' * Merging many elements into one: [span_squash()], [span_squash_by()].
#' * Moving in time: [span_shift()].
#' * Padding spans and keeping those of a given length: [span_pad()],
#'   [span_filter()]; rounding their ends to local units: [span_round()].
#' * Pictures: [plot()][plot.chronoset_spanset] and `autoplot()` draw a
#'   timeline.
#' * Joins between whole vectors: [span_locate_overlaps()],
#'   [span_count_overlaps()], [span_detect_overlaps()]; the pieces and
#'   coverage depth of one vector: [span_splits()], [span_coverage()].
#' * Reading values back: [span_start()], [span_end()], [span_points()],
#'   [span_length()], [span_lengths()], [span_unnest()], and
#'   [summary()][summary.chronoset_spanset] of a whole vector.
#' * Time zones: [tzone_is_valid()].
#'
#' Two-operand verbs take span sets and intervals in any pairing
#' ([span_within()] also takes date-time points on the left) and follow
#' vctrs' recycling rule: the sizes must be equal, or one of them must be 1.
#' The joins pair every element of one vector with every element of the other
#' instead, and take date-time points (as instants) on either side.
#'
#' @keywords internal
#' @useDynLib chronoset, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @importFrom tzdb tzdb_version
#' @importFrom rlang %||% .data
#' @importFrom vctrs vec_ptype2 vec_cast vec_ptype_abbr vec_ptype_full obj_print_data
#' @importFrom vctrs vec_proxy_order vec_proxy_compare vec_proxy_equal vec_arith vec_arith.numeric
"_PACKAGE"

.onLoad <- function(libname, pkgname) {
  # pillar is optional; its generic gets the method whenever it is loaded.
  vctrs::s3_register("pillar::pillar_shaft", "chronoset_spanset")
  invisible()
}
