# Argument checking and the operand kinds the routines take.
#
# Users meet the messages raised here; the routines' own checks only guard
# memory and should never be what a user of the verbs reads.

# rlang::abort() records a backtrace, which costs milliseconds; code that
# probes inputs in a loop would pay that for every refusal. This signals the
# same kind of rlang error condition, only without the trace.
abort_arg <- function(message, call, class = "chronoset_error_arg") {
  stop(rlang::error_cnd(class, message = message, call = call))
}

# Short description of an object for error messages.
describe <- function(x) {
  if (is.null(x)) {
    return("NULL")
  }
  if (is.function(x)) {
    return("a function")
  }
  if (is.object(x)) {
    # A date-time or length-of-time class over values that are not numbers
    # (`.POSIXct(NA)` is logical) looks like the very thing asked for unless
    # its storage is named.
    if (inherits(x, c("POSIXct", "Date", "difftime")) && !(is.double(x) || is.integer(x))) {
      return(sprintf("a <%s> object stored as %s", class(x)[[1]], describe(unclass(x))))
    }
    return(sprintf("a <%s> object", class(x)[[1]]))
  }
  if (is.list(x)) {
    return("a list")
  }
  type <- typeof(x)
  sprintf("%s %s vector", if (type == "integer") "an" else "a", type)
}

# Turns date-times in the forms R users hold them into POSIXct: Date as
# midnight UTC, POSIXlt in its own zone, and an all-NA logical (vctrs'
# unspecified value, what a bare `NA` is) as missing times in local time, so
# that the other operand's zone wins. Anything else gives NULL.
as_datetime <- function(x) {
  if (inherits(x, "POSIXct")) {
    return(if (is.double(x) || is.integer(x)) x)
  }
  if (inherits(x, "Date")) {
    if (!(is.double(x) || is.integer(x))) return(NULL)
    return(.POSIXct(as.double(unclass(x)) * 86400, tz = "UTC"))
  }
  if (inherits(x, "POSIXlt")) {
    return(as.POSIXct(x))
  }
  if (is_unspecified(x)) {
    return(.POSIXct(rep(NA_real_, length(x)), tz = ""))
  }
  NULL
}

# A Date as the first moment of its day in zone `tz`: local midnight, or
# where a clock change skips midnight, the moment of the change. Other
# inputs pass through. The zone rules are looked up once per distinct day.
local_midnight <- function(x, tz) {
  if (!inherits(x, "Date") || !(is.double(x) || is.integer(x))) {
    return(x)
  }
  days <- as.double(unclass(x))
  u <- unique(days[is.finite(days)])
  t0 <- u * 86400
  # Midnight lies one offset away from midnight UTC; the offset to use is
  # the one in force at local midnight, found by trying the offset at each
  # candidate in turn.
  c1 <- t0 - off_or_zero(utc_offsets(t0, tz))
  c2 <- t0 - off_or_zero(utc_offsets(c1, tz))
  ok1 <- c1 + off_or_zero(utc_offsets(c1, tz)) == t0
  ok2 <- c2 + off_or_zero(utc_offsets(c2, tz)) == t0
  # Both valid: midnight occurs twice, take the first. Neither: skipped,
  # take the later candidate, the moment the clocks jump.
  at <- ifelse(ok1 & ok2, pmin(c1, c2), ifelse(ok1, c1, ifelse(ok2, c2, pmax(c1, c2))))
  out <- days * 86400
  fin <- is.finite(days)
  out[fin] <- at[match(days[fin], u)]
  .POSIXct(out, tz = tz)
}

off_or_zero <- function(o) ifelse(is.na(o), 0, o)

# vctrs' unspecified value: a logical vector of missing values and no class.
# A logical vector of size 0 is an ordinary logical vector to vctrs, and is
# refused here too.
is_unspecified <- function(x) {
  is.logical(x) && (!is.object(x) || inherits(x, "vctrs_unspecified")) &&
    length(x) > 0L && all(is.na(x))
}

is_datetime <- function(x) {
  inherits(x, c("POSIXct", "POSIXlt", "Date")) || is_unspecified(x)
}

# Numbers and strings are the usual near misses: say how to make date-times.
datetime_hint <- function(x, to_spanset = FALSE) {
  if (is.object(x) || !(is.numeric(x) || is.character(x))) {
    return("")
  }
  if (to_spanset) {
    " Convert numbers and strings with `as.POSIXct()`, then make span sets with `spanset()` or `as_spanset()`."
  } else {
    " Convert numbers and strings with `as.POSIXct()`."
  }
}

# A date-time argument of a constructor, as POSIXct.
datetime_arg <- function(x, arg, call) {
  dt <- as_datetime(x)
  if (is.null(dt)) {
    abort_arg(
      sprintf("`%s` must be a date-time vector (POSIXct, POSIXlt or Date), not %s.%s",
              arg, describe(x), datetime_hint(x)),
      call
    )
  }
  dt
}

check_string <- function(x, arg, call) {
  if (!is.character(x) || length(x) != 1L || is.na(x)) {
    what <- if (is.character(x) && length(x) == 1L) "NA" else describe(x)
    if (is.character(x) && length(x) != 1L) what <- sprintf("a character vector of length %d", length(x))
    abort_arg(sprintf("`%s` must be a single string, not %s.", arg, what), call)
  }
  invisible(x)
}

# `tzone` arguments: NULL means "take it from the data".
check_tzone_arg <- function(tzone, call) {
  if (!is.null(tzone)) {
    check_string(tzone, "tzone", call)
    check_tzone_known(tzone, "tzone", call)
  }
  tzone
}

# Zone names found in the database, so that the vctrs methods, which run on
# every subset and combination, look each one up only once. The database does
# not change during a session; unknown names are not remembered, since they
# only ever lead to an error.
known_tzones <- new.env(parent = emptyenv())

tzone_known <- function(tz) {
  # No zone name is that long, and R refuses such names as variables.
  if (nchar(tz, type = "bytes") >= 10000L) {
    return(FALSE)
  }
  # UTC is in every zone database; naming it is no reason to load one.
  if (identical(tz, "") || identical(tz, "UTC") || isTRUE(known_tzones[[tz]])) {
    return(TRUE)
  }
  ok <- isTRUE(tzone_is_valid_cpp(tz))
  if (ok) assign(tz, TRUE, envir = known_tzones)
  ok
}

# A zone that is misspelt would otherwise print every time in UTC under the
# wrong name. `has = TRUE` when the zone is the attribute of argument `arg`
# rather than the argument itself.
check_tzone_known <- function(tz, arg, call, has = FALSE) {
  if (!tzone_known(tz)) {
    what <- if (has) sprintf("`%s` has the time zone", arg) else sprintf("`%s` is", arg)
    if (nchar(tz, type = "chars", allowNA = TRUE) > 60L) tz <- paste0(substr(tz, 1L, 40L), "...")
    abort_arg(
      sprintf('%s "%s", which is not a known time zone name. See `tzone_is_valid()`; "" is local time.',
              what, tz),
      call
    )
  }
  invisible(tz)
}

# One of a fixed set of strings.
check_choice <- function(x, choices, arg, call) {
  quoted <- paste0('"', choices, '"')
  listed <- if (length(quoted) == 2L) {
    paste(quoted, collapse = " or ")
  } else {
    paste0(paste(quoted[-length(quoted)], collapse = ", "), " or ", quoted[length(quoted)])
  }
  if (!is.character(x) || length(x) != 1L || is.na(x) || !(x %in% choices)) {
    got <- if (is.character(x) && length(x) == 1L) {
      if (is.na(x)) "NA" else paste0('"', x, '"')
    } else if (is.character(x)) {
      sprintf("a character vector of length %d", length(x))
    } else {
      describe(x)
    }
    abort_arg(sprintf("`%s` must be one of %s, not %s.", arg, listed, got), call)
  }
  x
}

check_flag <- function(x, arg, call) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    got <- if (is.logical(x) && length(x) == 1L) "NA" else describe(x)
    if (is.logical(x) && length(x) != 1L) got <- sprintf("a logical vector of length %d", length(x))
    abort_arg(sprintf("`%s` must be TRUE or FALSE, not %s.", arg, got), call)
  }
  x
}

posixct_tzone <- function(x) {
  tz <- attr(x, "tzone", exact = TRUE)
  if (is.character(tz) && length(tz) >= 1L && !is.na(tz[[1]])) tz[[1]] else ""
}

# The time zone of a combination: the first one that is not local time, the
# rule vctrs applies to date-times.
tzone_union <- function(x, y) if (identical(x, "")) y else x

is_interval <- function(x) isS4(x) && inherits(x, "Interval")

# An Interval's own zone, else that of its starts.
interval_tzone <- function(x) {
  tz <- x@tzone
  if (is.character(tz) && length(tz) >= 1L && !is.na(tz[[1]])) tz[[1]] else posixct_tzone(x@start)
}

# ---- operands ---------------------------------------------------------------
#
# An operand is list(kind, args, n, tzone): `kind` is "spanset", "intvl" or
# "point", as in the routine names; `args` holds the routine arguments for it.

# A span set goes to the routines as its record, one argument, in whichever
# layout it has.
spanset_operand <- function(x) {
  list(kind = "spanset", args = list(rec = x, size = vctrs::field(x, "size")), n = vctrs::vec_size(x),
       tzone = spanset_tzone(x))
}

# A lubridate Interval is a signed length in seconds with a "start" slot. The
# slots are read directly, so lubridate is needed only by whoever made `x`.
interval_operand <- function(x, arg, call) {
  start <- x@start
  span <- x@.Data
  numeric_type <- c("double", "integer")
  if (!(typeof(start) %in% numeric_type) || !(typeof(span) %in% numeric_type) ||
      length(span) != length(start)) {
    abort_arg(sprintf("`%s` is a malformed Interval: its starts and lengths do not pair up.", arg), call)
  }
  tz <- interval_tzone(x)
  check_tzone_known(tz, arg, call, has = TRUE)
  list(
    kind = "intvl",
    args = list(start = start, span = span),
    n = length(start),
    tzone = tz
  )
}

# An ivs interval vector is a record of starts and ends, read as closed
# spans. Its fields are read directly, so ivs is needed only by whoever made
# `x`.
is_iv <- function(x) inherits(x, "ivs_iv")

iv_operand <- function(x, arg, call) {
  fields <- if (vctrs::vec_is(x)) vctrs::fields(x)
  if (!all(c("start", "end") %in% fields)) {
    abort_arg(sprintf("`%s` is a malformed ivs interval: it has no `start` and `end` fields.", arg), call)
  }
  start <- as_datetime(vctrs::field(x, "start"))
  end <- as_datetime(vctrs::field(x, "end"))
  if (is.null(start) || is.null(end)) {
    abort_arg(
      sprintf("`%s` must be an ivs interval of date-times or dates, not of %s.",
              arg, describe(vctrs::field(x, "start"))),
      call
    )
  }
  tz <- tzone_union(
    check_tzone_known(posixct_tzone(start), arg, call, has = TRUE),
    check_tzone_known(posixct_tzone(end), arg, call, has = TRUE)
  )
  # Flat: two double vectors and one list of NULL, nothing per element.
  rec <- as_spanset_range_rec_cpp(start, end)
  list(kind = "spanset", args = list(rec = rec, size = rec[["size"]]), n = length(rec[["size"]]), tzone = tz)
}

point_operand <- function(x, arg, call) {
  tz <- check_tzone_known(posixct_tzone(x), arg, call, has = TRUE)
  list(kind = "point", args = list(x = x), n = length(x), tzone = tz)
}

kind_names <- c(
  spanset = "a span set",
  intvl = "an interval vector (lubridate or ivs)",
  point = "a date-time vector (POSIXct, POSIXlt or Date)"
)

# Interval vectors of both packages stand for the "intvl" kind: lubridate's
# go to the interval routines as they are, ivs ones are read as span sets.
operand <- function(x, arg, kinds, call) {
  # Forcing a missing argument would blame this helper; name the verb instead.
  if (is.environment(call) && eval(call("missing", as.name(arg)), call)) {
    abort_arg(sprintf("`%s` is absent but must be supplied.", arg), call)
  }
  if ("spanset" %in% kinds && is_spanset(x)) {
    return(spanset_operand(x))
  }
  if ("intvl" %in% kinds && is_interval(x)) {
    return(interval_operand(x, arg, call))
  }
  if ("intvl" %in% kinds && is_iv(x)) {
    return(iv_operand(x, arg, call))
  }
  if ("point" %in% kinds && is_datetime(x)) {
    return(point_operand(datetime_arg(x, arg, call), arg, call))
  }
  # A bare NA is missing whatever it stands for, as vctrs reads it.
  if ("spanset" %in% kinds && is_unspecified(x)) {
    return(spanset_operand(new_spanset_record(as_spanset_point_rec_cpp(rep(NA_real_, length(x))), "")))
  }
  wanted <- kind_names[kinds]
  wanted <- if (length(wanted) == 1L) {
    wanted
  } else {
    paste0(paste(wanted[-length(wanted)], collapse = ", "), " or ", wanted[length(wanted)])
  }
  hint <- if (is_datetime(x) && !is_unspecified(x)) {
    " Turn date-times into instants with `as_spanset()`."
  } else {
    datetime_hint(x, to_spanset = !("point" %in% kinds))
  }
  abort_arg(sprintf("`%s` must be %s, not %s.%s", arg, wanted, describe(x), hint), call)
}

# vctrs' rule: equal sizes, or one of them 1. The routine recycles a size-1
# operand itself, so nothing is copied here. The refusal is vctrs' own
# condition, raised without the cost of its backtrace.
check_recyclable <- function(nx, ny, call, x_arg = "x", y_arg = "y") {
  if (nx != ny && nx != 1L && ny != 1L) {
    abort_arg(sprintf("Can't recycle `%s` (size %d) to match `%s` (size %d).", x_arg, nx, y_arg, ny), call,
              class = c("vctrs_error_incompatible_size", "vctrs_error_incompatible", "vctrs_error"))
  }
}

pair_operands <- function(x, y, x_kinds, y_kinds, call, x_arg = "x", y_arg = "y") {
  ox <- operand(x, x_arg, x_kinds, call)
  oy <- operand(y, y_arg, y_kinds, call)
  check_recyclable(vctrs::vec_size(x), vctrs::vec_size(y), call, x_arg, y_arg)
  list(
    pairing = paste(ox$kind, oy$kind, sep = "_"),
    x = ox$args,
    y = oy$args,
    tzone = tzone_union(ox$tzone, oy$tzone)
  )
}

# The routines check each record where they read it and name their own
# arguments (`y_starts[[2]]`); the user called a verb, whose arguments have
# other names. Errors out of a routine are raised again against the verb,
# naming the verb's argument. `x` and `y` are the verb's names for the
# routine's first and second operand.
routine <- function(expr, call, x = "x", y = "y") {
  tryCatch(expr, error = function(e) routine_error(e, call, x, y))
}

routine_parts <- "(size|starts|ends|start|span|end)"

routine_error <- function(e, call, x, y) {
  msg <- conditionMessage(e)
  m <- regmatches(msg, regexec(paste0("^`((x|y)_)?", routine_parts, "[`[]"), msg))[[1]]
  if (length(m) == 0L) {
    # R's own errors (an allocation failure) and ours that name no argument.
    stop(rlang::error_cnd("chronoset_error", message = msg, call = call))
  }
  arg <- if (identical(m[[3]], "y")) y else x
  # A span set's record has flat `start` and `end` fields too, and its
  # messages name its `size`.
  interval <- m[[4]] == "span" || (m[[4]] %in% c("start", "end") && !grepl("`((x|y)_)?size[`[]", msg))
  what <- if (interval) "interval vector" else "span set"
  # The record's own part names, as vctrs::field() reads them.
  detail <- gsub(paste0("`(x_|y_)", routine_parts), "`\\2", msg)
  abort_arg(sprintf("`%s` is a malformed %s: %s", arg, what, detail), call)
}

# vctrs' recycling rule over named sizes, with vctrs' own condition.
check_sizes <- function(sizes, call) {
  common <- if (any(sizes == 0L)) 0L else max(sizes)
  bad <- which(sizes != common & sizes != 1L & !(common == 0L & sizes == 0L))
  if (length(bad)) {
    nm <- names(sizes)
    j <- bad[[1]]
    other <- which(sizes == common)[[1]]
    abort_arg(sprintf("Can't recycle `%s` (size %d) to match `%s` (size %d).",
                      nm[[j]], sizes[[j]], nm[[other]], sizes[[other]]), call,
              class = c("vctrs_error_incompatible_size", "vctrs_error_incompatible", "vctrs_error"))
  }
  common
}

# Lengths of time, read the same way by every argument that takes one: a
# number of seconds, a difftime, a lubridate Duration, or text such as
# "30 mins" or "1.5 hours". Gives seconds as a double vector with NA where
# the value is missing, or NULL for anything that is not a length of time.
# A day and a week are their fixed 86,400 and 604,800 seconds here; lengths
# that follow the calendar (lubridate Periods, months, years) have no fixed
# number of seconds and are told apart by `duration_hint()`.
duration_seconds <- function(x) {
  if (isS4(x) && inherits(x, "Duration")) return(as.double(x@.Data))
  if (inherits(x, "difftime")) return(as.double(x, units = "secs"))
  if ((is.double(x) || is.integer(x)) && !is.object(x)) return(as.double(x))
  if (is_unspecified(x)) return(rep(NA_real_, length(x)))
  if (is.character(x) && !is.object(x)) return(duration_text(x))
  NULL
}

duration_units <- c(
  s = 1, sec = 1, secs = 1, second = 1, seconds = 1,
  min = 60, mins = 60, minute = 60, minutes = 60,
  h = 3600, hour = 3600, hours = 3600,
  d = 86400, day = 86400, days = 86400,
  w = 604800, week = 604800, weeks = 604800
)

# "30 mins", "-1.5 hours", "90s": one number and one unit. NA stays NA; any
# other string makes the whole vector unreadable (NULL), so that the caller's
# message can show it.
duration_text <- function(x) {
  out <- rep(NA_real_, length(x))
  ok <- !is.na(x)
  if (!any(ok)) return(out)
  m <- regmatches(x[ok], regexec(
    "^ *([+-]?(?:[0-9]+[.]?[0-9]*|[.][0-9]+)(?:[eE][+-]?[0-9]+)?) *([A-Za-z]+) *$", x[ok], perl = TRUE))
  good <- lengths(m) == 3L
  unit <- tolower(vapply(m, function(v) if (length(v) == 3L) v[[3]] else "", ""))
  good <- good & unit %in% names(duration_units)
  if (!all(good)) return(NULL)
  num <- as.double(vapply(m, `[[`, "", 2L))
  out[ok] <- num * duration_units[unit]
  out
}

# What to add to the message when a value is not a length of time.
duration_hint <- function(x) {
  if (isS4(x) && inherits(x, "Period")) {
    return(" A Period has no fixed length; use a Duration such as `lubridate::dminutes(30)`.")
  }
  if (is.character(x) && !is.object(x)) {
    bad <- Filter(function(s) is.null(duration_text(s)), x[!is.na(x)])
    if (!length(bad)) return("")
    bad <- bad[[1]]
    cal <- grepl("^ *[+-]?[0-9.]+ *(months?|years?|quarters?)", bad, ignore.case = TRUE)
    if (cal) {
      return(sprintf(' "%s" has no fixed length in seconds.', bad))
    }
    return(sprintf(' "%s" is not a number followed by a unit from seconds to weeks.', bad))
  }
  ""
}

# The reader with the message every duration argument gives; `period` for the
# one argument that also takes calendar lengths (and reads them elsewhere).
duration_arg <- function(x, arg, call, period = FALSE) {
  secs <- duration_seconds(x)
  if (is.null(secs)) {
    forms <- if (period) "a lubridate Duration or Period," else "a lubridate Duration"
    hint <- duration_hint(x)
    # Text is one of the forms asked for: say which string is unreadable
    # rather than that text is refused.
    got <- if (is.character(x) && !is.object(x) && nzchar(hint)) ";" else sprintf(", not %s.", describe(x))
    abort_arg(sprintf('`%s` must be a number of seconds, a difftime, %s or text such as "30 mins"%s%s',
                      arg, forms, got, hint), call)
  }
  secs
}
