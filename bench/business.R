# Business time on a 20-year schedule of working hours (09:00-17:00 on
# weekdays in America/New_York, NYSE holidays off when timeDate is
# installed): span_advance() and span_elapsed() on 1e6 points anywhere in
# the 20 years, each against span_within(points, schedule) on the same
# points (one search of the same schedule per point, the floor for anything
# that places a point on it); and span_recurring() with holidays against
# the same call without them, on rows of 20-year schedules.
#
#   R_LIBS=<lib with chronoset> Rscript bench/business.R [rounds] [points] [rows]
#
# Defaults: 5 rounds, 1e6 points, 2000 rows (about 10 million spans). Times
# are per call, the minimum over rounds of the mean of 3 calls; the rows
# alternate within each round. Ratios are time / the baseline's time.

Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages(library(chronoset))

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args) >= 1) as.integer(args[[1]]) else 5L
n <- if (length(args) >= 2) as.numeric(args[[2]]) else 1e6
rows <- if (length(args) >= 3) as.integer(args[[3]]) else 2000L

tz <- "America/New_York"
first <- as.Date("2005-01-01")
last <- as.Date("2024-12-31")
holidays <- if (requireNamespace("timeDate", quietly = TRUE)) {
  as.Date(timeDate::holidayNYSE(2005:2024))
} else {
  # New Year, Independence Day and Christmas, where they fall on weekdays
  d <- as.Date(sprintf("%d-%s", rep(2005:2024, each = 3), c("01-01", "07-04", "12-25")))
  d[as.POSIXlt(d)$wday %in% 1:5]
}
schedule <- span_recurring("09:00", "17:00", first, last, days = 1:5, tzone = tz, except = holidays)

set.seed(31)
origin <- as.numeric(as.POSIXct(first, tz = tz))
span <- as.numeric(as.POSIXct(last + 1, tz = tz)) - origin
pts <- .POSIXct(origin + runif(n, 0, span), tz = tz)
to <- .POSIXct(as.numeric(pts) + runif(n, 0, 30 * 86400), tz = tz)
by <- runif(n, -40, 40) * 3600

cat(sprintf("schedule: %d spans over 20 years, %d holidays%s; %g points\n",
            span_size(schedule), length(holidays),
            if (requireNamespace("timeDate", quietly = TRUE)) " (NYSE)" else " (fixed-date only: no timeDate)",
            n))

# Rows of the whole 20-year schedule, each a day later than the last, so
# that every row meets its holidays on other weekdays.
starts <- first + seq_len(rows) %% 7
cases <- list(
  "span_within(points, schedule)" = function() span_within(pts, schedule),
  "span_advance(points, by, schedule)" = function() span_advance(pts, by, schedule),
  "span_elapsed(points, to, schedule)" = function() span_elapsed(pts, to, schedule),
  "span_recurring() without except" = function() {
    span_recurring("09:00", "17:00", starts, last, days = 1:5, tzone = tz)
  },
  "span_recurring(except = holidays)" = function() {
    span_recurring("09:00", "17:00", starts, last, days = 1:5, tzone = tz, except = holidays)
  }
)

reps <- 3L
time_once <- function(f) {
  gc(FALSE)
  system.time(for (i in seq_len(reps)) f())[["elapsed"]] / reps
}
for (f in cases) f() # warm up

times <- matrix(NA_real_, rounds, length(cases), dimnames = list(NULL, names(cases)))
for (r in seq_len(rounds)) {
  for (k in seq_along(cases)) times[r, k] <- time_once(cases[[k]])
}
best <- apply(times, 2, min)

base <- c(
  "span_within(points, schedule)" = "span_within(points, schedule)",
  "span_advance(points, by, schedule)" = "span_within(points, schedule)",
  "span_elapsed(points, to, schedule)" = "span_within(points, schedule)",
  "span_recurring() without except" = "span_recurring() without except",
  "span_recurring(except = holidays)" = "span_recurring() without except"
)
cat(sprintf("\nseconds per call, min of %d rounds\n\n", rounds))
cat("| call | seconds | ratio | against |\n|---|---:|---:|---|\n")
for (v in names(cases)) {
  cat(sprintf("| `%s` | %.4f | %.2f | `%s` |\n", v, best[[v]], best[[v]] / best[[base[[v]]]], base[[v]]))
}
