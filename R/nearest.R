# Distances between span sets, and nearest-neighbour joins: as-of joins,
# the next or previous element, the closest one on either side.

#' Distance between span sets
#'
#' `span_distance()` gives, element by element, the length in seconds of the
#' shortest gap between the time `x` covers and the time `y` covers: 0 where
#' they overlap or touch, otherwise the gap between their closest spans,
#' however many spans either element has.
#'
#' `x` and `y` may be span sets, interval vectors (lubridate or ivs) or
#' date-time vectors (`POSIXct`, `POSIXlt` or `Date`) of points, in any
#' pairing. Their sizes must be equal or one of them must be 1 (vctrs'
#' recycling rule). A missing or empty element on either side gives `NA`.
#' Infinite ends count like any other: an instant at `Inf` is at distance
#' `Inf` from a span that ends at a finite time, and at 0 from one that
#' reaches `Inf`.
#'
#' @param x,y Span sets ([spanset()]), interval vectors (lubridate `Interval`
#'   or ivs) or date-time vectors of points; see [spanset()].
#' @return A double vector of seconds, of the common size of `x` and `y`.
#' @seealso [span_locate_nearest()] to find, for each element of one vector,
#'   the closest elements of another.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' windows <- spanset(t(c("09:00", "13:00")), t(c("10:00", "14:00")))
#' windows <- span_union(windows[1], windows[2]) # one element of two spans
#' deliveries <- t(c("08:30", "09:30", "11:00", "12:45"))
#'
#' # minutes to the nearest opening window
#' span_distance(deliveries, windows) / 60
#' span_distance(spanset(t("10:30"), t("12:00")), windows) / 60
span_distance <- function(x, y) {
  p <- pair_operands(x, y, join_kinds, join_kinds, environment())
  kinds <- strsplit(p$pairing, "_", fixed = TRUE)[[1]]
  a <- distance_args(kinds[[1]], p$x)
  b <- distance_args(kinds[[2]], p$y)
  switch(paste(a$kind, b$kind, sep = "_"),
    spanset_spanset = spanset_spanset_distance_cpp(a$rec, b$rec),
    spanset_intvl = spanset_intvl_distance_cpp(a$rec, b$start, b$span),
    intvl_spanset = intvl_spanset_distance_cpp(a$start, a$span, b$rec),
    intvl_intvl = intvl_intvl_distance_cpp(a$start, a$span, b$start, b$span)
  )
}

# A point is an interval of length 0, which spares distance routines of
# their own for points.
distance_args <- function(kind, args) {
  if (kind == "point") {
    return(list(kind = "intvl", start = args$x, span = numeric(length(args$x))))
  }
  c(list(kind = kind), args)
}

#' Nearest elements: as-of joins and the closest element on either side
#'
#' `span_locate_nearest()` finds, for each element of `needles`, the elements
#' of `haystack` closest to it, in one pass over both vectors sorted once
#' rather than by measuring every pair.
#'
#' With `direction = "any"`, every haystack element takes part, at its
#' [span_distance()] from the needle: an element that overlaps or touches the
#' needle is at distance 0. Whole elements count, not single spans: a
#' haystack element with spans on both sides of a needle is at distance 0
#' only if it overlaps it; otherwise its nearest span gives its distance.
#'
#' `direction = "before"` takes only the haystack elements whose last end is
#' at or before the needle's first start (touching included, at distance 0):
#' with points as needles, this is the as-of join, "the latest element that
#' had ended by then". `"after"` takes only those whose first start is at or
#' after the needle's last end. An element that overlaps the needle other
#' than by touching is neither before nor after it.
#'
#' A missing or empty needle has no match; a missing or empty haystack element
#' matches nothing.
#'
#' @section Keys:
#' With `needles_by` and `haystack_by`, a needle only looks among the
#' haystack elements whose key equals its own: "the latest calibration of
#' the same sensor" is one call, one pass over both vectors. Keys are read
#' and matched exactly as by [span_locate_overlaps()]: any vector vctrs
#' knows, a data frame for keys of several columns, or two plain lists of
#' position groups; a missing key equals a missing key, and a key on one
#' side only finds nothing. Distances, ties and `multiple` work within a key
#' as they do over the whole vectors.
#'
#' @param needles A span set ([spanset()]), an interval vector (lubridate
#'   `Interval` or ivs) or a date-time vector (`POSIXct`, `POSIXlt` or `Date`)
#'   of points.
#' @param haystack The same kinds of vector as `needles`.
#' @param direction `"any"` (the default), `"before"` or `"after"`: where a
#'   haystack element must lie relative to the needle, as above.
#' @param max_distance Pairs farther apart than this are not matches: a
#'   number of seconds, a `difftime`, a lubridate `Duration` or text such as
#'   `"2 hours"`, at least 0.
#'   The default `Inf` limits nothing.
#' @param multiple `"all"` (the default) gives a row for every haystack
#'   element at the smallest distance, ties included. `"first"` and `"last"`
#'   pick one of those tied elements by its position in `haystack`: the
#'   smallest or the largest position, not the earliest or latest in time
#'   (every tie is equally near). `"any"` gives whichever tie is found first,
#'   the cheapest.
#' @param no_match What to do with a needle without a match (a missing or
#'   empty one included): `NA` (the default) keeps it as one row whose
#'   `haystack` and `distance` are `NA`; `"drop"` leaves it out; `"error"`
#'   raises an error of class `chronoset_error_no_match` naming it.
#' @param needles_by,haystack_by Keys of the elements of `needles` and
#'   `haystack`, one per element, as in [span_locate_overlaps()]: given
#'   together, a needle only matches haystack elements of its own key;
#'   `NULL` (the default) searches the whole haystack.
#' @return A data frame with integer columns `needles` and `haystack`,
#'   positions in the two vectors, and a double column `distance` in seconds:
#'   one row per match, in needle order and, for ties, in haystack order.
#' @seealso [span_distance()] for the distance of two elements, and
#'   [span_locate_overlaps()] for every pair that overlaps.
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' shifts <- spanset(t(c("06:00", "14:00", "22:00")), t(c("12:00", "20:00", "23:59")))
#' times <- t(c("05:00", "07:30", "13:00", "14:00", "21:00"))
#'
#' # as-of join: the shift that had last ended when each time came
#' span_locate_nearest(times, shifts, direction = "before")
#' # the next shift to start, within two hours
#' span_locate_nearest(times, shifts, direction = "after", max_distance = 7200)
#' # the nearest shift on either side: a running one is at distance 0
#' span_locate_nearest(times, shifts)
#' span_locate_nearest(times, shifts, direction = "before", no_match = "drop")
#'
#' # ties: both shifts are an hour away from 13:00
#' span_locate_nearest(t("13:00"), shifts, multiple = "all")
#' span_locate_nearest(t("13:00"), shifts, multiple = "last")
#'
#' # as-of join within keys: each reading's latest calibration of its own
#' # sensor, at most a day before
#' calibrated <- t(c("06:00", "08:00", "12:00"))
#' sensor <- c("a", "b", "a")
#' read_at <- t(c("07:00", "09:00", "13:00", "05:00"))
#' read_by <- c("a", "a", "b", "b")
#' span_locate_nearest(read_at, calibrated, direction = "before", max_distance = 86400,
#'                     needles_by = read_by, haystack_by = sensor)
span_locate_nearest <- function(needles, haystack, direction = "any", max_distance = Inf,
                                multiple = "all", no_match = NA_integer_,
                                needles_by = NULL, haystack_by = NULL) {
  call <- environment()
  check_choice(direction, c("any", "before", "after"), "direction", call)
  maxd <- max_distance_seconds(max_distance, call)
  check_choice(multiple, c("all", "first", "last", "any"), "multiple", call)
  if (!((length(no_match) == 1L && is.na(no_match) && (is.logical(no_match) || is.integer(no_match)) &&
         !is.object(no_match)) || identical(no_match, "drop") || identical(no_match, "error"))) {
    got <- if (is.character(no_match) && length(no_match) == 1L) paste0('"', no_match, '"') else describe(no_match)
    abort_arg(sprintf('`no_match` must be NA, "drop" or "error", not %s.', got), call)
  }
  keep <- !identical(no_match, "drop")
  a <- operand(needles, "needles", join_kinds, call)
  b <- nearest_haystack(haystack, call)
  k <- join_keys(needles_by, haystack_by, a$n, b$n, call)
  res <- routine(if (a$kind == "point") {
    if (is.null(k)) {
      point_spanset_locate_nearest_cpp(a$args$x, b$rec,
                                       direction, maxd, multiple, keep)
    } else {
      point_spanset_locate_nearest_by_cpp(a$args$x, b$rec, k$x, k$y, k$n,
                                          direction, maxd, multiple, keep)
    }
  } else {
    a <- join_operand(needles, "needles", call)
    if (is.null(k)) {
      spanset_spanset_locate_nearest_cpp(a$rec, b$rec,
                                         direction, maxd, multiple, keep)
    } else {
      spanset_spanset_locate_nearest_by_cpp(a$rec, b$rec,
                                            k$x, k$y, k$n, direction, maxd, multiple, keep)
    }
  }, call, "needles", "haystack")
  if (identical(no_match, "error") && anyNA(res$haystack)) {
    i <- res$needles[[which(is.na(res$haystack))[[1]]]]
    abort_arg(sprintf("`needles[%d]` has no match in `haystack`.", i), call,
              class = c("chronoset_error_no_match", "chronoset_error"))
  }
  res
}

# The haystack as the routines take it: date-times as they are, read in
# place as instants, anything else as a span-set record.
nearest_haystack <- function(haystack, call) {
  o <- operand(haystack, "haystack", join_kinds, call)
  if (o$kind == "point") return(list(rec = o$args$x, n = o$n))
  b <- join_operand(haystack, "haystack", call)
  list(rec = b$rec, n = length(b$size))
}

# A distance limit in seconds, any form of a length of time, at least 0.
max_distance_seconds <- function(x, call) {
  secs <- duration_arg(x, "max_distance", call)
  if (length(secs) != 1L) {
    abort_arg(sprintf("`max_distance` must be a single length of time, not %d of them.", length(secs)), call)
  }
  secs <- as.double(secs)
  if (is.na(secs) || secs < 0) {
    abort_arg(sprintf("`max_distance` must be at least 0, not %s.", format(secs)), call)
  }
  secs
}
