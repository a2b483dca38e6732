# Joins by Allen's relations on 1e6 needles and 1e6 haystack hulls against
# ivs' iv_locate_relates() on the same data in the same run, one row per
# relation, as ratios (above 1: chronoset is faster), with the answers
# checked equal.
#
# Whole seconds with ties on both ends, spans 1 to 20 s long, two elements
# per second, so each relation pairs about as many rows as there are
# needles. "precedes" and "preceded_by" pair each needle with everything
# after or before it; for them the haystack is moved almost clear of the
# needles, so that only a fringe of about a million pairs is left.
# ivs intervals are half-open, [start, end): with the same starts and ends
# every relation is the same set of pairs as for chronoset's closed spans.
#
#   R_LIBS=<lib with chronoset>:<lib with ivs> Rscript bench/relates.R [iterations]

tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
if (Sys.getenv("GLIBC_TUNABLES") != tunables) {
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(script) == 1) {
    status <- system2(file.path(R.home("bin"), "Rscript"), c(shQuote(script), commandArgs(TRUE)),
                      env = paste0("GLIBC_TUNABLES=", tunables))
    quit(save = "no", status = status)
  }
}

Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
  library(ivs)
})

args <- commandArgs(TRUE)
iters <- if (length(args)) as.integer(args[[1]]) else 3L
utc <- function(x) .POSIXct(x, "UTC")
n <- 1e6

make <- function(shift = 0) {
  s <- as.double(sample.int(n / 2, n, replace = TRUE)) + shift
  list(start = s, end = s + sample(1:20, n, replace = TRUE))
}

time_s <- function(expr) {
  e <- substitute(expr)
  env <- parent.frame()
  invisible(gc(FALSE))
  m <- bench::mark(eval(e, env), iterations = iters, check = FALSE, filter_gc = FALSE)
  as.numeric(m$median)
}

# ivs lists the rows of a needle in its own order: compare as sets of pairs.
same_pairs <- function(p, q) {
  key <- function(d) {
    d <- d[order(d$needles, d$haystack), c("needles", "haystack")]
    rownames(d) <- NULL
    d
  }
  identical(key(as.data.frame(lapply(p, as.integer))), key(as.data.frame(lapply(q, as.integer))))
}

types <- c("precedes", "preceded_by", "meets", "met_by", "overlaps", "overlapped_by",
           "starts", "started_by", "during", "contains", "finishes", "finished_by", "equals")
set.seed(1)
a <- make()
cat(sprintf("n = %g needles and %g haystack elements; median of %d runs\n\n", n, n, iters))
cat(sprintf("%-14s %10s %10s %10s %8s %s\n", "type", "rows", "chronoset", "ivs", "ratio", "same"))
A <- spanset(utc(a$start), utc(a$end))
a_iv <- iv(a$start, a$end)
ratios <- c()
for (type in types) {
  # about a million pairs in the fringe: 0.125 w^2 of them at two per second
  fringe <- 2900
  shift <- switch(type, precedes = -(n / 2) + fringe, preceded_by = (n / 2) - fringe, 0)
  b <- make(shift)
  B <- spanset(utc(b$start), utc(b$end))
  b_iv <- iv(b$start, b$end)
  ivs_type <- gsub("_", "-", type)
  ours <- span_locate_relates(A, B, type)
  theirs <- iv_locate_relates(a_iv, b_iv, type = ivs_type)
  same <- same_pairs(ours, theirs)
  t_ours <- time_s(span_locate_relates(A, B, type))
  t_ivs <- time_s(iv_locate_relates(a_iv, b_iv, type = ivs_type))
  ratios[type] <- t_ivs / t_ours
  cat(sprintf("%-14s %10d %9.3fs %9.3fs %7.2fx %s\n", type, nrow(ours), t_ours, t_ivs, t_ivs / t_ours, same))
  rm(ours, theirs)
}
cat(sprintf("\nsmallest ratio: %.2fx (%s)\n", min(ratios), names(which.min(ratios))))
