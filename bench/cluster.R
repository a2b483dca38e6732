# What two worker processes give for a squash by group of 1e7 spans (1e5 keys,
# 100 spans each on average), against the same squash in this process.
#
# Workers are a local PSOCK cluster, as parallel::makePSOCKcluster(2) makes
# it. The keys are split in two contiguous halves of their sorted order, so the
# two partial results bound together are the one-process result; the script
# checks that. Three ways to get the data to the workers:
#   spansets  the span-set parts are sent, squashed, and the results sent back
#   columns   plain start, end and key columns are sent; the workers build
#             their span sets, then squash
#   resident  each worker already holds its part (as when it reads its own
#             files): only the squash and the results' way back are timed
# and, apart, what sending the span-set parts alone costs (the workers drop
# them), with their serialised size.
#
#   Rscript bench/cluster.R [rounds] [spans]
suppressPackageStartupMessages({
  library(chronoset)
  library(parallel)
})

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args)) as.integer(args[[1]]) else 3L
n <- if (length(args) > 1) as.numeric(args[[2]]) else 1e7
set.seed(1)
key <- sample.int(1e5, n, replace = TRUE)
start <- as.double(sample.int(1e9, n, replace = TRUE))
end <- start + sample.int(1e4, n, replace = TRUE)
x <- spanset(.POSIXct(start, "UTC"), .POSIXct(end, "UTC"))

cl <- makePSOCKcluster(2)
on.exit(stopCluster(cl))
invisible(clusterCall(cl, .libPaths, .libPaths()))
invisible(clusterEvalQ(cl, suppressPackageStartupMessages(library(chronoset))))

half <- key <= 5e4
rows <- list(which(half), which(!half))
span_parts <- lapply(rows, function(i) list(x = x[i], key = key[i]))
column_parts <- lapply(rows, function(i) list(start = start[i], end = end[i], key = key[i]))
# resident data: each worker keeps its part in its global environment
invisible(clusterApply(cl, span_parts, function(p) {
  assign("part", p, envir = globalenv())
  NULL
}))

squash_part <- function(p) span_squash_by(p$x, p$key, keys = TRUE)
build_and_squash <- function(p) {
  x <- spanset(.POSIXct(p$start, "UTC"), .POSIXct(p$end, "UTC"))
  span_squash_by(x, p$key, keys = TRUE)
}
bind <- function(res) do.call(vctrs::vec_rbind, res)

want <- span_squash_by(x, key, keys = TRUE)
stopifnot(
  identical(bind(clusterApply(cl, span_parts, squash_part)), want),
  identical(bind(clusterApply(cl, column_parts, build_and_squash)), want),
  identical(bind(clusterEvalQ(cl, span_squash_by(part$x, part$key, keys = TRUE))), want)
)

elapsed <- function(expr) {
  gc()
  t <- system.time(expr)[["elapsed"]]
  t
}
ways <- list(
  "one process" = function() span_squash_by(x, key, keys = TRUE),
  "2 workers, spansets" = function() bind(clusterApply(cl, span_parts, squash_part)),
  "2 workers, columns" = function() bind(clusterApply(cl, column_parts, build_and_squash)),
  "2 workers, resident" = function() bind(clusterEvalQ(cl, span_squash_by(part$x, part$key, keys = TRUE))),
  "sending spansets only" = function() clusterApply(cl, span_parts, function(p) NULL),
  "sending columns only" = function() clusterApply(cl, column_parts, function(p) NULL)
)
# Rounds alternate the ways, so load from other processes falls on all alike.
t <- matrix(NA_real_, rounds, length(ways), dimnames = list(NULL, names(ways)))
for (r in seq_len(rounds)) {
  for (w in names(ways)) t[r, w] <- elapsed(ways[[w]]())
}

mb <- function(obj) length(serialize(obj, NULL)) / 2^20
cat(sprintf("squash by group: %g spans, %g keys, %d rounds, on %d cores\n",
            n, length(unique(key)), rounds, detectCores()))
cat(sprintf("serialised: span-set parts %.0f MB, column parts %.0f MB, result %.1f MB\n",
            sum(vapply(span_parts, mb, 0)), sum(vapply(column_parts, mb, 0)), mb(want)))
one <- median(t[, "one process"])
for (w in names(ways)) {
  m <- median(t[, w])
  cat(sprintf("  %-22s median %6.2f s (min %6.2f, max %6.2f)  %5.2f x one process\n",
              w, m, min(t[, w]), max(t[, w]), m / one))
}
