# How span sets behave as vctrs vectors: the casts to and from other
# date-time types, the refusal of arithmetic, and order and matching.

# ---- vctrs ------------------------------------------------------------------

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
  x <- spanset_upgrade(x)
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
  new_spanset_record(as_spanset_point_rec_cpp(x), tz)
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
  new_spanset_record(as_spanset_intvl_rec_cpp(op$args$start, op$args$span), tz)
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
  x <- spanset_upgrade(x)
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
  spanset_rank_cpp(x)
}

spanset_key <- function(x) {
  spanset_key_cpp(x)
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

# Equality compares the fields, as for any record, except that vctrs reads
# an NA double or a NULL list entry as a missing value, and the flat fields
# hold NA for elements of none or several spans, the lists NULL for those of
# none or one: there they compare as 0 and as an empty vector, so that only
# NA elements have missing fields.
#' @export
vec_proxy_equal.chronoset_spanset <- function(x, ...) {
  x <- spanset_upgrade(x)
  size <- vctrs::field(x, "size")
  start <- vctrs::field(x, "start")
  end <- vctrs::field(x, "end")
  other <- which(size != 1L)
  start[other] <- 0
  end[other] <- 0
  starts <- vctrs::field(x, "starts")
  ends <- vctrs::field(x, "ends")
  flat <- which(size <= 1L)
  starts[flat] <- list(numeric())
  ends[flat] <- list(numeric())
  vctrs::new_data_frame(list(size = size, start = start, end = end, starts = starts, ends = ends))
}

# match(), %in% and the factor() behind table() read this; the key is equal
# exactly when vctrs finds the elements equal. R has consulted mtfrm() since
# 4.1.1; before that, the generic does not exist to be given a method.
#' @rawNamespace if (getRversion() >= "4.1.1") S3method(mtfrm, chronoset_spanset)
mtfrm.chronoset_spanset <- function(x) spanset_key(x)
