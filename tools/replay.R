# Replays every row of the malformed-input table and a valid call of every
# routine; used by the GC-torture and valgrind runs. Prints one summary line.
#   Rscript tools/replay.R [--gctorture] [n]
args <- commandArgs(trailingOnly = TRUE)
torture <- "--gctorture" %in% args
n <- suppressWarnings(as.integer(args[!startsWith(args, "--")]))
n <- if (length(n) && !is.na(n[1])) n[1] else 20L
library(chronoset)
source("tests/testthat/helper-routines.R")
routines <- intersect(names(routine_kinds),
                      sub("^_chronoset_", "", names(getDLLRegisteredRoutines("chronoset")$.Call)))
rows <- unlist(lapply(routines, malformed_rows, n = n), recursive = FALSE)
valid <- lapply(routines, function(r) list(label = paste(r, "valid"), args = valid_call(r, n), msg = NULL))
rejected <- 0; wrong <- 0; ok <- 0
if (torture) gctorture(TRUE)
for (row in rows) {
  f <- getFromNamespace(sub(" .*", "", row$label), "chronoset")
  res <- tryCatch({ do.call(f, row$args); "no error" }, error = function(e) conditionMessage(e))
  if (identical(res, "no error") || (!is.null(row$msg) && !identical(res, row$msg))) {
    wrong <- wrong + 1
    message("unexpected: ", row$label, ": ", res)
  } else rejected <- rejected + 1
}
for (row in valid) {
  f <- getFromNamespace(sub(" .*", "", row$label), "chronoset")
  a <- do.call(f, row$args)
  b <- do.call(f, row$args)
  if (identical(a, b)) ok <- ok + 1 else { wrong <- wrong + 1; message("unstable: ", row$label) }
}
gctorture(FALSE)
cat(sprintf("replay%s: %d malformed rows, %d rejected as expected; %d valid calls ok; %d unexpected\n",
            if (torture) " under gctorture" else "", length(rows), rejected, ok, wrong))
if (wrong > 0) quit(status = 1)
