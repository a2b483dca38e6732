# Replays the malformed-input table (of its rows for record operands, one of
# each kind of check per routine), a valid call of every
# routine and valid calls at the edges (operands of size 0, all missing or all
# empty, joins with one side of size 0 and keys on one side only); used by
# the GC-torture and valgrind runs. Prints one summary line. The test suite
# and the fuzzer make the fuller set of edge calls, which would cost too much
# here.
#   Rscript tools/replay.R [--gctorture] [--shard=i/k] [--match=regex] [n]
# --shard=i/k replays rows i, i + k, i + 2k, ... of the malformed rows and of
# the valid calls alike, so that k processes together replay every row once.
# --match=regex replays only the rows whose label matches, such as
# --match=edge or --match=nearest_by.
# Under --gctorture, R collects at every allocation from the moment the
# routine is entered until its result or its condition is back: argument
# conversion, the routine, the result and the error's way out are all
# tortured, but not this script's own bookkeeping around each call.
args <- commandArgs(trailingOnly = TRUE)
torture <- "--gctorture" %in% args
shard <- sub("^--shard=", "", grep("^--shard=[0-9]+/[0-9]+$", args, value = TRUE))
shard <- if (length(shard)) as.integer(strsplit(shard[1], "/")[[1]]) else c(1L, 1L)
pick <- sub("^--match=", "", grep("^--match=", args, value = TRUE))
n <- suppressWarnings(as.integer(args[!startsWith(args, "--")]))
n <- if (length(n) && !is.na(n[1])) n[1] else 20L
library(chronoset)
source("tests/testthat/helper-routines.R")
routines <- intersect(names(routine_kinds),
                      sub("^_chronoset_", "", names(getDLLRegisteredRoutines("chronoset")$.Call)))
mine <- function(x) {
  if (length(pick)) x <- x[grepl(pick[1], vapply(x, `[[`, "", "label"))]
  x[seq_along(x) %% shard[2] == shard[1] %% shard[2]]
}
rows <- mine(unlist(lapply(routines, malformed_rows, n = n, thin = TRUE), recursive = FALSE))
valid <- mine(c(lapply(routines, function(r) list(label = paste(r, "valid"), args = valid_call(r, n), msg = NULL)),
                unlist(lapply(routines, edge_calls, n = n, thin = TRUE), recursive = FALSE)))
# The routine with torture on just for the call; the handler turns it off
# before R runs anything of ours again.
call_tortured <- function(row) {
  f <- getFromNamespace(sub(" .*", "", row$label), "chronoset")
  tryCatch({
    if (torture) gctorture(TRUE)
    res <- do.call(f, row$args)
    gctorture(FALSE)
    list(ok = TRUE, value = res)
  }, error = function(e) {
    gctorture(FALSE)
    list(ok = FALSE, value = conditionMessage(e))
  })
}
rejected <- 0; wrong <- 0; ok <- 0
for (row in rows) {
  res <- call_tortured(row)
  if (res$ok || (!is.null(row$msg) && !identical(res$value, row$msg))) {
    wrong <- wrong + 1
    message("unexpected: ", row$label, ": ", if (res$ok) "no error" else res$value)
  } else rejected <- rejected + 1
}
for (row in valid) {
  a <- call_tortured(row)
  b <- call_tortured(row)
  if (a$ok && identical(a, b)) ok <- ok + 1 else {
    wrong <- wrong + 1
    message("unstable: ", row$label, if (!a$ok) paste(":", a$value) else "")
  }
}
cat(sprintf("replay%s%s: %d malformed rows, %d rejected as expected; %d valid calls ok; %d unexpected\n",
            if (torture) " under gctorture" else "",
            if (shard[2] > 1) sprintf(" (shard %d of %d)", shard[1], shard[2]) else "",
            length(rows), rejected, ok, wrong))
if (wrong > 0) quit(status = 1)
