# One long element recycled against many short ones: a weekday 09:00-17:00
# America/New_York calendar over 2 years (about 520 spans) and over 20 years
# (about 5,214), against 1e5 one-span elements of up to four hours and 1e5
# points. Each verb is timed against both calendars and against a one-span
# element (its cost with nothing to search), and span_overlaps() beside
# IRanges' overlapsAny() and findOverlaps() on the same spans (skipped when
# IRanges is not installed). Prints the 20-year / 2-year ratio per verb and
# span_overlaps() / overlapsAny().
#
#   R_LIBS=<lib with chronoset> Rscript bench/long-elements.R [rounds]
#
# Times are per call, the minimum over rounds (5 by default) of the mean of
# 5 calls; the rows alternate within each round.

Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({
  library(chronoset)
})
has_iranges <- suppressWarnings(suppressPackageStartupMessages(requireNamespace("IRanges", quietly = TRUE)))

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args) >= 1) as.integer(args[1]) else 5L

set.seed(30)
n <- 1e5
tz <- "America/New_York"
cal_of <- function(years) {
  span_recurring("09:00", "17:00", as.Date("2020-01-01"),
                 as.Date("2020-01-01") + round(365.25 * years) - 1, days = 1:5, tzone = tz)
}
cal2 <- cal_of(2)
cal20 <- cal_of(20)
one <- spanset(as.POSIXct("2020-06-01 09:00", tz = tz), as.POSIXct("2020-06-01 17:00", tz = tz))

# Events anywhere in the 20 years. A walk from the calendar's start goes as
# far as the event, so events confined to the first two years would cost the
# same against both calendars and hide what the long one costs.
origin <- as.numeric(as.POSIXct("2020-01-01", tz = tz))
s <- origin + runif(n, 0, 20 * 365.25 * 86400)
e <- s + runif(n, 0, 4 * 3600)
x <- spanset(.POSIXct(s, tz = tz), .POSIXct(e, tz = tz))
# Elements wider than either calendar: the calendar lies within each of
# them, and their union with it is the element itself, so these two verbs
# have a small result with the long element as either operand.
wide <- spanset(.POSIXct(rep(origin - 86400, n), tz = tz), .POSIXct(rep(origin + 21 * 365.25 * 86400, n), tz = tz))
pts <- .POSIXct(origin + runif(n, 0, 20 * 365.25 * 86400), tz = tz)

spans <- function(cal) {
  u <- span_unnest(cal)
  list(start = as.numeric(u$start), end = as.numeric(u$end))
}
cat(sprintf("calendars: %d and %d spans; %g events and %g points\n",
            length(spans(cal2)$start), length(spans(cal20)$start), n, n))

verbs <- list(
  "span_intersect(x, cal)" = function(cal) span_intersect(x, cal),
  "span_setdiff(x, cal)" = function(cal) span_setdiff(x, cal),
  "span_overlaps(x, cal)" = function(cal) span_overlaps(x, cal),
  "span_overlaps(cal, x)" = function(cal) span_overlaps(cal, x),
  "span_within(cal, wide)" = function(cal) span_within(cal, wide),
  "span_union(wide, cal)" = function(cal) span_union(wide, cal),
  "span_within(x, cal)" = function(cal) span_within(x, cal),
  "span_within(points, cal)" = function(cal) span_within(pts, cal),
  "span_distance(x, cal)" = function(cal) span_distance(x, cal)
)

# IRanges works on integers: whole seconds from the calendars' origin fit.
iranges_for <- function(cal) {
  sp <- spans(cal)
  q <- IRanges::IRanges(start = as.integer(floor(s - origin)), end = as.integer(ceiling(e - origin)))
  list(
    overlapsAny = function() {
      IRanges::overlapsAny(q, IRanges::IRanges(start = as.integer(sp$start - origin),
                                               end = as.integer(sp$end - origin)))
    },
    findOverlaps = function() {
      IRanges::findOverlaps(q, IRanges::IRanges(start = as.integer(sp$start - origin),
                                                end = as.integer(sp$end - origin)))
    }
  )
}

# Several calls per timing: one call takes a few milliseconds, near the
# clock's resolution.
reps <- 5L
time_once <- function(f) {
  gc(FALSE)
  system.time(for (i in seq_len(reps)) f())[["elapsed"]] / reps
}

cases <- list()
for (v in names(verbs)) {
  f <- verbs[[v]]
  cases[[paste(v, "one-span")]] <- local({ f <- f; function() f(one) })
  cases[[paste(v, "2y")]] <- local({ f <- f; function() f(cal2) })
  cases[[paste(v, "20y")]] <- local({ f <- f; function() f(cal20) })
}
if (has_iranges) {
  ir2 <- iranges_for(cal2)
  ir20 <- iranges_for(cal20)
  cases[["IRanges::overlapsAny 2y"]] <- ir2$overlapsAny
  cases[["IRanges::overlapsAny 20y"]] <- ir20$overlapsAny
  cases[["IRanges::findOverlaps 2y"]] <- ir2$findOverlaps
  cases[["IRanges::findOverlaps 20y"]] <- ir20$findOverlaps
}
for (f in cases) f()  # warm up

times <- matrix(NA_real_, rounds, length(cases), dimnames = list(NULL, names(cases)))
for (r in seq_len(rounds)) {
  for (k in seq_along(cases)) times[r, k] <- time_once(cases[[k]])
}
best <- apply(times, 2, min)

rows <- c(names(verbs), if (has_iranges) c("IRanges::overlapsAny", "IRanges::findOverlaps"))
tab <- data.frame(
  verb = rows,
  one_span = vapply(rows, function(v) if (grepl("^IRanges", v)) NA else best[[paste(v, "one-span")]], 0),
  cal_2y = vapply(rows, function(v) best[[paste(v, "2y")]], 0),
  cal_20y = vapply(rows, function(v) best[[paste(v, "20y")]], 0),
  row.names = NULL
)
tab$ratio_20y_2y <- tab$cal_20y / tab$cal_2y
cat(sprintf("\nseconds, min of %d rounds\n\n", rounds))
cat("| verb | one span | 2-year | 20-year | 20y / 2y |\n|---|---:|---:|---:|---:|\n")
for (i in seq_len(nrow(tab))) {
  cat(sprintf("| `%s` | %s | %.3f | %.3f | %.2f |\n", tab$verb[i],
              if (is.na(tab$one_span[i])) "" else sprintf("%.3f", tab$one_span[i]),
              tab$cal_2y[i], tab$cal_20y[i], tab$ratio_20y_2y[i]))
}
if (has_iranges) {
  ov <- best[c("span_overlaps(x, cal) 2y", "span_overlaps(x, cal) 20y")]
  ir <- best[c("IRanges::overlapsAny 2y", "IRanges::overlapsAny 20y")]
  cat(sprintf("\nspan_overlaps / overlapsAny: 2-year %.2f, 20-year %.2f\n", ov[1] / ir[1], ov[2] / ir[2]))
} else {
  cat("\nIRanges is not installed: no comparison with overlapsAny().\n")
}
