# The first call of a relation join in a fresh process, chronoset against
# ivs, on the data of relates.R (1e6 a side, type "meets"), as a user's
# script meets it: package loading counted separately, the answer read back
# after the timer. One side per process; run both a few times, alternating.
#
#   R_LIBS=<lib with chronoset>:<lib with ivs> Rscript bench/relates-first.R chronoset|ivs [type]
args <- commandArgs(TRUE)
side <- args[[1]]
type <- if (length(args) > 1) args[[2]] else "meets"
Sys.setenv(TZ = "UTC")
t_load <- system.time(suppressPackageStartupMessages(library(side, character.only = TRUE)))[["elapsed"]]
n <- 1e6
set.seed(1)
make <- function() {
  s <- as.double(sample.int(n / 2, n, replace = TRUE))
  list(start = s, end = s + sample(1:20, n, replace = TRUE))
}
a <- make()
b <- make()
if (side == "chronoset") {
  A <- spanset(.POSIXct(a$start, "UTC"), .POSIXct(a$end, "UTC"))
  B <- spanset(.POSIXct(b$start, "UTC"), .POSIXct(b$end, "UTC"))
  t_call <- system.time(out <- span_locate_relates(A, B, type))[["elapsed"]]
} else {
  A <- iv(a$start, a$end)
  B <- iv(b$start, b$end)
  t_call <- system.time(out <- iv_locate_relates(A, B, type = gsub("_", "-", type)))[["elapsed"]]
}
cat(sprintf("%s %s: library() %.3f s, first call %.3f s, %d rows\n", side, type, t_load, t_call, nrow(out)))
