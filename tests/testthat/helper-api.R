# Fixtures for the user-facing verbs.

# A fixed local time zone keeps local-time output stable, and spares loading
# lubridate a system call to find the zone on machines without one.
if (!nzchar(Sys.getenv("TZ"))) Sys.setenv(TZ = "UTC")

# Date-times on one Monday in UTC, from "HH:MM" texts (NA stays NA).
at <- function(hm, tz = "UTC") {
  as.POSIXct(ifelse(is.na(hm), NA, paste("2024-03-04", hm)), tz = tz, format = "%Y-%m-%d %H:%M")
}

# A span-set vector from elements written as in S(): NA, numeric(0) for an
# empty element, or c(s1, e1, s2, e2, ...) in seconds.
SS <- function(..., tzone = "UTC") new_spanset_record(S(...), tzone)

# The record behind a span-set vector, as S() writes it.
rec_of <- function(x) {
  list(
    size = vctrs::field(x, "size"),
    starts = vctrs::field(x, "starts"),
    ends = vctrs::field(x, "ends")
  )
}

# The routine arguments an operand stands for, in routine order.
parts_of <- function(x) {
  if (is_spanset(x)) return(unname(rec_of(x)))
  if (inherits(x, "Interval")) return(list(lubridate::int_start(x), lubridate::int_length(x)))
  list(x)
}

new_spanset_record <- getFromNamespace("new_spanset_record", "chronoset")

# Evaluates `code` with the console width set to `width`.
with_width <- function(width, code) {
  old <- options(width = width)
  on.exit(options(old))
  code
}
