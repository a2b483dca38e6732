# Overlap joins, counts, splits and coverage on 1e6 needles and 1e6 haystack
# spans (about two matches per needle) against IRanges, data.table and ivs on
# the same data in the same run, as ratios (above 1: chronoset is faster);
# the cost per result row against merely allocating the two integer result
# columns; and how the join scales from 1e5 to 1e7 elements a side.
#
#   R_LIBS=<lib with chronoset> Rscript bench/overlaps.R

# As in relations.R: keep freed memory in the process, so that timings do not
# hinge on when R last collected.
tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
if (Sys.getenv("GLIBC_TUNABLES") != tunables) {
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(script) == 1) {
    status <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script),
                      env = paste0("GLIBC_TUNABLES=", tunables))
    quit(save = "no", status = status)
  }
}

Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
  library(IRanges)
  library(data.table)
  library(ivs)
})

iters <- 5
utc <- function(x) .POSIXct(x, "UTC")

# Whole seconds over about 30 years, spans up to 2000 s long, so a needle
# meets about two haystack spans. Integer-valued, so the same spans are exact
# closed integer ranges for IRanges and data.table, and [start, end + 1) for
# ivs, whose intervals are half-open: the same pairs meet under all three.
make_spans <- function(n, range = 1e9) {
  s <- as.double(sample.int(range, n, replace = TRUE))
  list(start = s, end = s + sample(0:2000, n, replace = TRUE))
}

time_s <- function(expr, iterations = iters) {
  e <- substitute(expr)
  env <- parent.frame()
  invisible(gc(FALSE))
  m <- bench::mark(eval(e, env), iterations = iterations, check = FALSE, filter_gc = FALSE)
  as.numeric(m$median)
}

set.seed(1)
n <- 1e6
a <- make_spans(n)
b <- make_spans(n)
A <- spanset(utc(a$start), utc(a$end))
B <- spanset(utc(b$start), utc(b$end))
a_ir <- IRanges(start = as.integer(a$start), end = as.integer(a$end))
b_ir <- IRanges(start = as.integer(b$start), end = as.integer(b$end))
a_dt <- data.table(start = as.integer(a$start), end = as.integer(a$end))
# foverlaps() wants the haystack keyed, which sorts it; `id` keeps the position.
b_dt <- data.table(start = as.integer(b$start), end = as.integer(b$end), id = seq_len(n),
                   key = c("start", "end"))
a_iv <- iv(as.integer(a$start), as.integer(a$end) + 1L)
b_iv <- iv(as.integer(b$start), as.integer(b$end) + 1L)

# Same pairs first, so the timings compare like with like.
pairs_key <- function(i, j) {
  o <- order(i, j)
  paste(i[o], j[o])
}
ours <- span_locate_overlaps(A, B, no_match = "drop")
k <- nrow(ours)
ir <- findOverlaps(a_ir, b_ir)
dt <- foverlaps(a_dt, b_dt, type = "any", which = TRUE, nomatch = NULL)
ivl <- iv_locate_overlaps(a_iv, b_iv, no_match = "drop")
ours_key <- pairs_key(ours$needles, ours$haystack)
agree <- c(
  iranges = identical(ours_key, pairs_key(queryHits(ir), subjectHits(ir))),
  data.table = identical(ours_key, pairs_key(dt$xid, b_dt$id[dt$yid])),
  ivs = identical(ours_key, pairs_key(ivl$needles, ivl$haystack)),
  count_iranges = identical(span_count_overlaps(A, B), countOverlaps(a_ir, b_ir)),
  count_ivs = identical(span_count_overlaps(A, B), iv_count_overlaps(a_iv, b_iv))
)
rm(ir, dt, ivl)

t <- c(
  locate = time_s(span_locate_overlaps(A, B, no_match = "drop")),
  locate_ir = time_s(findOverlaps(a_ir, b_ir)),
  locate_dt = time_s(foverlaps(a_dt, b_dt, type = "any", which = TRUE, nomatch = NULL)),
  locate_ivs = time_s(iv_locate_overlaps(a_iv, b_iv, no_match = "drop")),
  alloc = time_s(list(integer(k), integer(k))),
  count = time_s(span_count_overlaps(A, B)),
  count_ir = time_s(countOverlaps(a_ir, b_ir)),
  count_ivs = time_s(iv_count_overlaps(a_iv, b_iv)),
  splits = time_s(span_splits(A)),
  splits_ir = time_s(disjoin(a_ir)),
  splits_ivs = time_s(iv_splits(a_iv)),
  coverage = time_s(span_coverage(A)),
  coverage_ir = time_s(coverage(a_ir))
)

cat(sprintf("n = %g needles, %g haystack spans, %d matching pairs; median of %d runs\n",
            n, n, k, iters))
cat(sprintf("same answers: %s\n\n", paste(names(agree), agree, sep = "=", collapse = ", ")))
row <- function(label, ours, theirs) {
  ratios <- vapply(theirs, function(x) sprintf("%s %.2fx", x, t[[x]] / t[[ours]]), "")
  cat(sprintf("%-22s %8.3f s   %s\n", label, t[[ours]], paste(ratios, collapse = "  ")))
}
cat("verb                   chronoset   peer time / chronoset time\n")
row("span_locate_overlaps", "locate", c("locate_ir", "locate_dt", "locate_ivs"))
row("span_count_overlaps", "count", c("count_ir", "count_ivs"))
row("span_splits", "splits", c("splits_ir", "splits_ivs"))
row("span_coverage", "coverage", "coverage_ir")
cat(sprintf("\nper result row: join %.1f ns, allocating two integer columns %.1f ns (%.1fx)\n",
            t[["locate"]] * 1e9 / k, t[["alloc"]] * 1e9 / k, t[["locate"]] / t[["alloc"]]))
cat("  (locate_ir = IRanges::findOverlaps, locate_dt = data.table::foverlaps,\n")
cat("   locate_ivs = ivs::iv_locate_overlaps, count_ir = IRanges::countOverlaps,\n")
cat("   count_ivs = ivs::iv_count_overlaps, splits_ir = IRanges::disjoin,\n")
cat("   splits_ivs = ivs::iv_splits, coverage_ir = IRanges::coverage)\n")

# Scaling: the same density of matches at every size.
rm(A, B, a_ir, b_ir, a_dt, b_dt, a_iv, b_iv, ours)
cat("\nscaling of span_locate_overlaps (same density), ns per needle:\n")
for (size in c(1e5, 1e6, 1e7)) {
  a <- make_spans(size, 1e9 * size / n)
  b <- make_spans(size, 1e9 * size / n)
  A <- spanset(utc(a$start), utc(a$end))
  B <- spanset(utc(b$start), utc(b$end))
  rm(a, b)
  rows <- nrow(span_locate_overlaps(A, B, no_match = "drop"))
  s <- time_s(span_locate_overlaps(A, B, no_match = "drop"), iterations = if (size > n) 3 else iters)
  cat(sprintf("  %6.0e a side  %4.2f matches per needle  %6.1f ns\n", size, rows / size, s * 1e9 / size))
  rm(A, B)
  invisible(gc(FALSE))
}
