# Span sets as text: display (print, format, tibble columns), the package's
# own text form for files, and PostgreSQL's range and multirange literals.
# The native halves are src/format.cpp (writing) and src/parse.cpp (reading).

# ---- display ----------------------------------------------------------------

# Cut to the console as printing is, since format() is what base R's
# data frame printing asks each column for.
# `style = "text"` is the form for files (as.character()), "postgres" one
# tstzmultirange literal per element.
#' @export
format.chronoset_spanset <- function(x, ..., width = getOption("width", 80L), style = "display") {
  call <- environment()
  if (!is.character(style) || length(style) != 1L || !style %in% c("display", "text", "postgres")) {
    abort_arg(sprintf('`style` must be "display", "text" or "postgres", not %s.', describe(style)), call)
  }
  if (style == "text") return(as.character(x))
  if (style == "postgres") return(postgres_text(x, call))
  if (!is.numeric(width) || length(width) != 1L || is.na(width) || width < 0) {
    abort_arg(sprintf("`width` must be a single number of at least 0, not %s.", describe(width)), call)
  }
  spanset_text(x, width = width)
}

# The text of every element, NA for NA elements. With a finite `width`, an
# element whose text is longer keeps its first spans (always the first) and
# ends in ", ... N more". The native routine writes the text; R supplies the
# zone rules: the UTC offset of every value and whether its local time is one
# that occurs twice.
spanset_text <- function(x, width = Inf) {
  r <- with_offsets(x, repeated = TRUE)
  spanset_format_cpp(r$rec, r$start_offset, r$end_offset,
                     r$start_repeated, r$end_repeated, as.double(width))
}

# The record of `x` with the UTC offset in its zone of every span's start and
# end, and (on request) whether that local time occurs twice.
with_offsets <- function(x, repeated = FALSE) {
  # Every span's ends in element order, as the writers count them.
  spans <- spanset_unnest_rec_cpp(x, "UTC", "drop", FALSE)
  keep <- !is.na(spans$start)
  st <- as.double(spans$start)[keep]
  en <- as.double(spans$end)[keep]
  zone <- local_clock(c(st, en), spanset_tzone(x))
  first <- seq_along(st)
  r <- list(rec = x,
            start_offset = zone$offset[first], end_offset = zone$offset[-first])
  if (repeated) {
    r$start_repeated <- zone$repeated[first]
    r$end_repeated <- zone$repeated[-first]
  }
  r
}

# UTC offsets (seconds, NA for non-finite values) of date-time seconds `v` in
# zone `tz`, and whether the local time of each is also that of another
# instant (the hour repeated when clocks go back).
local_clock <- function(v, tz) {
  n <- length(v)
  if (tz %in% c("UTC", "GMT", "Etc/UTC", "Etc/GMT")) {
    return(list(offset = ifelse(is.finite(v), 0L, NA_integer_), repeated = logical(n)))
  }
  offset <- rep(NA_integer_, n)
  repeated <- logical(n)
  fin <- which(is.finite(v))
  if (!length(fin)) {
    return(list(offset = offset, repeated = repeated))
  }
  v_fin <- v[fin]
  # The zone rules are read per hour the values fall in: offsets change at
  # most once in an hour, so an hour that starts and ends in one offset has
  # it throughout. Values of the other hours are looked up one by one, and so
  # are all values when few share an hour.
  hour <- floor(v_fin / 3600)
  hours <- unique(hour)
  k <- match(hour, hours)
  if (4 * length(hours) <= length(v_fin)) {
    first <- utc_offsets(hours * 3600, tz)
    last <- utc_offsets(hours * 3600 + 3599, tz)
    o <- first[k]
    mixed <- which(is.na(first[k]) | first[k] != last[k])
    o[mixed] <- utc_offsets(v_fin[mixed], tz)
  } else {
    o <- utc_offsets(v_fin, tz)
  }
  offset[fin] <- o
  # A local time is repeated when another instant, under an offset in force
  # within a day of it, shows the same time. The offsets a day either side
  # are read per hour too, and the other instant is only sought where they
  # differ; offsets change months apart.
  around <- list(
    utc_offsets(hours * 3600 - 86400, tz)[k],
    utc_offsets((hours + 1) * 3600 + 86400, tz)[k]
  )
  for (other in around) {
    cand <- which(other != o)
    if (length(cand)) {
      back <- utc_offsets(v_fin[cand] + o[cand] - other[cand], tz)
      hit <- cand[!is.na(back) & back == other[cand]]
      repeated[fin[hit]] <- TRUE
    }
  }
  list(offset = offset, repeated = repeated)
}

# Offsets computed from the local calendar fields rather than read from
# `gmtoff`, which platforms need not fill in.
utc_offsets <- function(v, tz) {
  lt <- as.POSIXlt(.POSIXct(v, tz = tz))
  m <- lt$mon + 1
  y <- lt$year + 1900 - (m <= 2)
  era <- floor(y / 400)
  yoe <- y - era * 400
  doy <- (153 * ((m + 9) %% 12) + 2) %/% 5 + lt$mday - 1
  days <- era * 146097 + yoe * 365 + yoe %/% 4 - yoe %/% 100 + doy - 719468
  local <- days * 86400 + lt$hour * 3600 + lt$min * 60 + lt$sec
  off <- round(local - v)
  off[!is.finite(v) | abs(off) > 86400 * 2] <- NA
  as.integer(off)
}

# The text form for files (see ?spanset): written natively, with the UTC
# offset of every value from R's zone rules.
#' @export
as.character.chronoset_spanset <- function(x, ...) {
  r <- with_offsets(x)
  spanset_iso_cpp(r$rec, r$start_offset, r$end_offset,
                  spanset_tzone(x) %in% c("UTC", "GMT", "Etc/UTC", "Etc/GMT"))
}

#' @export
obj_print_data.chronoset_spanset <- function(x, ..., width = getOption("width", 80L)) {
  n <- length(x)
  if (n == 0L) {
    return(invisible(x))
  }
  shown <- min(n, max(1L, getOption("max.print", 99999L)))
  idx <- format(paste0("[", seq_len(shown), "]"), justify = "right")
  # Long elements are cut to the line (`print(x, width = Inf)` shows them
  # whole); format() keeps the whole text.
  room <- max(width - nchar(idx[[1]]) - 1L, 20L)
  txt <- spanset_text(x[seq_len(shown)], width = room)
  txt[is.na(txt)] <- "NA"
  cat(paste(idx, txt), sep = "\n")
  if (shown < n) {
    cat(sprintf("... and %d more element%s\n", n - shown, if (n - shown == 1) "" else "s"))
  }
  invisible(x)
}

# ---- tibble columns -------------------------------------------------------------
#
# Registered when the package loads, so that pillar stays optional. The column
# asks for the width of its longest text but settles for one span per element
# (plus the count of the rest), instead of being moved to the footer.

pillar_shaft.chronoset_spanset <- function(x, ...) {
  full <- nchar(spanset_text(x))
  short <- nchar(spanset_text(x, width = 0))
  widest <- max(c(full, 2L), na.rm = TRUE)
  pillar::new_pillar_shaft(
    list(x = x),
    width = widest,
    min_width = min(widest, max(c(short, 2L), na.rm = TRUE)),
    class = "chronoset_pillar_shaft"
  )
}

#' @export
format.chronoset_pillar_shaft <- function(x, width, ...) {
  txt <- spanset_text(x$x, width = width)
  txt[is.na(txt)] <- pillar::style_na("NA")
  pillar::new_ornament(txt, width = width, align = "left")
}

# ---- reading text ------------------------------------------------------------------

# The classes database drivers give range columns (RPostgres), whose values
# are the server's literals.
pg_text_classes <- c("pq_tstzmultirange", "pq_tstzrange")

check_open_bounds <- function(open_bounds, call) {
  if (!is.character(open_bounds) || length(open_bounds) != 1L || !open_bounds %in% c("close", "error")) {
    abort_arg(sprintf('`open_bounds` must be "close" or "error", not %s.', describe(open_bounds)), call)
  }
  open_bounds == "error"
}

# Either text form, element by element; the routine names the element that
# does not read, and the message is raised again as the verb's own.
read_text <- function(x, refuse_open, on_reversed, call) {
  text_errors(spanset_parse_text_cpp(x, "x", refuse_open, on_reversed), call, local = FALSE)
}

# Only text that is not written in either form is pointed to `as.POSIXct()`:
# a reversed span, a refused open bound or a value out of range is written
# well, and the message says what to do instead.
text_errors <- function(expr, call, local) {
  tryCatch(expr, error = function(e) {
    msg <- conditionMessage(e)
    class <- c("chronoset_error_text", "chronoset_error_arg")
    if (grepl("`on_reversed", msg, fixed = TRUE)) class <- c("chronoset_error_reversed", class)
    if (grepl(": expected ", msg, fixed = TRUE)) {
      hint <- if (!local && grepl("expected a UTC offset", msg, fixed = TRUE)) {
        "Name the zone of times written without an offset with `tzone`; convert"
      } else {
        "Convert"
      }
      msg <- paste(msg, hint, "date-times written any other way with `as.POSIXct()` first.")
    }
    abort_arg(msg, call, class = class)
  })
}

# Text in which a time without a UTC offset is a local time in `tzone`: one
# zone for all, or one per element (a zone column next to a column of local
# times). The result is shown in that zone, or in UTC where the elements' zones
# differ.
read_local_text <- function(x, tzone, refuse_open, nonexistent, ambiguous, on_reversed, call) {
  n <- length(x)
  if (!is.character(tzone) || is.object(tzone) || !(length(tzone) == 1L || length(tzone) == n)) {
    abort_arg(sprintf(
      "`tzone` must be a single zone name, or for text one per element (%s), not %s.",
      format(n, big.mark = ","),
      if (is.character(tzone)) sprintf("a character vector of length %d", length(tzone)) else describe(tzone)),
      call)
  }
  if (anyNA(tzone)) {
    abort_arg(sprintf("`tzone[%d]` is NA, but must name a time zone.", which(is.na(tzone))[[1]]), call)
  }
  zones <- unique(tzone)
  for (z in zones) check_tzone_known(z, "tzone", call)
  parse <- function(text, zone) {
    text_errors(spanset_parse_local_cpp(text, "x", refuse_open, zone_name(zone, call), nonexistent, ambiguous,
                                        on_reversed),
                call, local = TRUE)
  }
  if (length(zones) == 1L) {
    return(new_spanset_record(parse(x, zones), zones))
  }
  # One pass per zone over the whole vector, its other elements NA, so that
  # an element that does not read is named by its own position.
  rec <- NULL
  for (z in zones) {
    idx <- which(tzone == z)
    text <- rep(NA_character_, n)
    text[idx] <- x[idx]
    r <- parse(text, z)
    if (is.null(rec)) {
      rec <- r
    } else {
      for (f in names(rec)) rec[[f]][idx] <- r[[f]][idx]
    }
  }
  new_spanset_record(rec, "UTC")
}

# ---- PostgreSQL ----------------------------------------------------------------------

# One tstzmultirange literal per element, each value with its UTC offset in
# the vector's zone.
postgres_text <- function(x, call) {
  r <- with_offsets(x)
  routine(spanset_pg_cpp(r$rec, r$start_offset, r$end_offset), call)
}
