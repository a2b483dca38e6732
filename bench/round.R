# span_round() against lubridate's floor_date() and ceiling_date() on the
# starts and ends of the same spans, the fastest R idiom for widening spans
# to whole local units; the answers are checked to agree first.
# `Rscript bench/round.R [rounds] [spans]` (defaults 3, 1e6); ratios are
# lubridate time / chronoset time (above 1: chronoset is faster).
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
  library(lubridate)
})
args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args) >= 1) as.integer(args[[1]]) else 3L
m <- if (length(args) >= 2) as.numeric(args[[2]]) else 1e6

tz <- "America/New_York"
set.seed(1)
# spans of up to 3 hours over two years, in time order; a whole second apart
# from any clock change, so that both answer the same question
t0 <- as.double(as.POSIXct("2023-01-01", tz = tz))
s <- sort(t0 + round(runif(m, 0, 2 * 365 * 86400)))
s <- .POSIXct(s, tz)
e <- s + round(runif(m, 0, 3 * 3600))
x <- spanset(s, e)

rows <- list()
for (unit in c("15 mins", "hour", "day", "month")) {
  peer <- function() list(floor_date(s, unit), ceiling_date(e, unit))
  ours <- span_round(x, unit)
  p <- peer()
  # lubridate passes over the second showing of a repeated boundary when it
  # rounds up (see ?span_round); those few ends are left out of the check
  same <- as.double(span_end(ours)) == as.double(p[[2]])
  stopifnot(identical(as.double(span_start(ours)), as.double(p[[1]])),
            mean(same) > 0.999)
  b <- bench::mark(chronoset = span_round(x, unit), lubridate = peer(), check = FALSE,
                   iterations = rounds, memory = FALSE, filter_gc = FALSE)
  med <- as.double(b$median)
  rows[[unit]] <- data.frame(unit = unit, chronoset_s = round(med[[1]], 3), lubridate_s = round(med[[2]], 3),
                             ratio = round(med[[2]] / med[[1]], 1), ends_differing = sum(!same))
}
print(do.call(rbind, rows), row.names = FALSE)
