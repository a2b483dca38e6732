# The default squash (no gap, at_least = 1) of whichever chronoset is first
# on the library path, to compare two builds: run it alternately under each
# and compare the figures of neighbouring runs, e.g.
#
#   for i in 1 2 3; do for lib in <old lib> <new lib>; do
#     R_LIBS=$lib Rscript bench/squash-default.R; done; done
#
# Prints the best of seven runs, in ms, of the whole-vector squash of 1e6
# intervals in random order (the routine, and the verb on a span set) and of
# the squash of 250,000 groups of 4.
tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
if (Sys.getenv("GLIBC_TUNABLES") != tunables && length(script) == 1) {
  status <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script),
                    env = paste0("GLIBC_TUNABLES=", tunables))
  quit(save = "no", status = status)
}
suppressPackageStartupMessages(library(chronoset))
cpp <- function(name) getFromNamespace(name, "chronoset")
set.seed(1)
n <- 1e6
start <- as.double(sample.int(1e9, n, replace = TRUE))
span <- as.double(sample.int(1000L, n, replace = TRUE))
by <- unname(split(seq_len(n), sample(rep(seq_len(250000L), each = 4L))))
x <- spanset(.POSIXct(start, "UTC"), .POSIXct(start + span, "UTC"))
best <- function(e) {
  e <- substitute(e)
  min(replicate(7, {
    invisible(gc(FALSE))
    t0 <- bench::hires_time()
    eval(e)
    as.numeric(bench::hires_time() - t0)
  })) * 1000
}
t <- c(
  `intvl_squash_cpp` = best(cpp("intvl_squash_cpp")(start, span, FALSE)),
  `span_squash(x)` = best(span_squash(x)),
  `intvl_squash_by_cpp` = best(cpp("intvl_squash_by_cpp")(start, span, by, FALSE))
)
cat(sprintf("%s %s\n", .libPaths()[1], paste(sprintf("%s %.1f", names(t), t), collapse = "  ")))
