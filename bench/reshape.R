# Reshaping: squash with `gap` and `at_least` against the plain squash and
# IRanges on 1e6 intervals (whole vector) and 250,000 groups of 4; pad and
# filter on 250,000 x 4 spans against reading the record once and allocating
# the result.
#
#   R_LIBS=<lib with chronoset> Rscript bench/reshape.R [rounds] [regex]
#
# The optional regex keeps only the rows whose label matches it.
# Interval i is the closed (s, s + w) here and the integer range
# [s, s + w - 1] in IRanges, so touching spans merge in both, a gap of g
# seconds here is a gap of width g in IRanges (`min.gapwidth = g + 1` joins
# it), and the time covered by two or more intervals is, leaving out the
# instants where closed spans only touch, the positions IRanges covers twice,
# one shorter. The script checks all of that before timing.
#
# Each row times chronoset and the other side back to back, best of three,
# once per round; it prints the ratio chronoset / other as the median over
# rounds with its min-max.
args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args)) as.integer(args[[1]]) else 5L
keep <- if (length(args) > 1) args[[2]] else ""

# As in table.R: without these, every fresh result pays for page faults on
# memory glibc has just handed back, and timings hinge on when R collected.
tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
if (Sys.getenv("GLIBC_TUNABLES") != tunables && length(script) == 1) {
  status <- system2(file.path(R.home("bin"), "Rscript"), shQuote(c(script, args)),
                    env = paste0("GLIBC_TUNABLES=", tunables))
  quit(save = "no", status = status)
}

suppressPackageStartupMessages({
  library(chronoset)
  library(IRanges)
})
cpp <- function(name) getFromNamespace(name, "chronoset")

Rcpp::cppFunction('
List floor_record(IntegerVector size) {
  R_xlen_t n = size.size();
  List starts(n), ends(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    int k = size[i];
    if (k == NA_INTEGER) continue;
    SET_VECTOR_ELT(starts, i, Rf_allocVector(REALSXP, k));
    SET_VECTOR_ELT(ends, i, Rf_allocVector(REALSXP, k));
  }
  return List::create(_["size"] = size, _["starts"] = starts, _["ends"] = ends);
}')
Rcpp::cppFunction('
double floor_read(List starts, List ends) {
  double acc = 0;
  R_xlen_t n = starts.size();
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = VECTOR_ELT(starts, i), e = VECTOR_ELT(ends, i);
    R_xlen_t k = Rf_xlength(s);
    const double* ps = REAL(s);
    const double* pe = REAL(e);
    for (R_xlen_t j = 0; j < k; ++j) acc += ps[j] + pe[j];
  }
  return acc;
}')

set.seed(1)
n <- 1e6
s <- sample.int(1e9, n, replace = TRUE)
w <- sample.int(1000L, n, replace = TRUE)
start <- as.double(s)
span <- as.double(w)
ir <- IRanges(start = s, width = w)
squash <- cpp("intvl_squash_cpp")
squash_by <- cpp("intvl_squash_by_cpp")

# Dense enough that overlaps of two or more are common.
s2 <- sample.int(2e8, n, replace = TRUE)
start2 <- as.double(s2)
ir2 <- IRanges(start = s2, width = w)

g <- 250000L
grp <- sample(rep(seq_len(g), each = 4L))
by <- unname(split(seq_len(n), grp))
irl <- split(ir, grp)

# Span sets of 4 spans, 250,000 elements, for pad and filter.
m <- 250000L
vals <- apply(matrix(sample(1:100, 8L * m, replace = TRUE), nrow = 8L), 2, cumsum)
x4 <- list(size = rep(4L, m),
           starts = unname(split(as.double(vals[c(TRUE, FALSE), ]), rep(seq_len(m), each = 4L))),
           ends = unname(split(as.double(vals[c(FALSE, TRUE), ]), rep(seq_len(m), each = 4L))))
pad <- function() cpp("spanset_pad_cpp")(x4$size, x4$starts, x4$ends, 60, 60)
filt <- function() cpp("spanset_filter_cpp")(x4$size, x4$starts, x4$ends, 10, Inf)
pad_size <- pad()$size
filt_size <- filt()$size

# ---- checks: the same answers before any timing ----------------------------
one <- function(rec) list(s = rec$starts[[1]], e = rec$ends[[1]])
positive <- function(r) {
  keep <- r$e > r$s
  list(s = r$s[keep], e = r$e[keep])
}
r <- one(squash(start, span, FALSE, 600))
ref <- IRanges::reduce(ir, min.gapwidth = 601L)
stopifnot(identical(r$s, as.double(start(ref))), identical(r$e, as.double(end(ref)) + 1))
r <- positive(one(squash(start2, span, FALSE, 0, 2)))
ref <- as(slice(coverage(ir2), lower = 2, rangesOnly = TRUE), "IRanges")
stopifnot(identical(r$s, as.double(start(ref))), identical(r$e, as.double(end(ref)) + 1))
rg <- squash_by(start, span, by, FALSE, 600)
ref <- IRanges::reduce(irl, min.gapwidth = 601L)
stopifnot(identical(rg$size, unname(lengths(ref))))
stopifnot(all(pad_size >= 1L))
rm(r, ref, rg)
invisible(gc())

rows <- list(
  list("whole vector, gap = 600", quote(squash(start, span, FALSE, 600)),
       quote(squash(start, span, FALSE)), "squash(x), same data"),
  list("  the same", quote(squash(start, span, FALSE, 600)),
       quote(IRanges::reduce(ir, min.gapwidth = 601L)), "IRanges::reduce(min.gapwidth = 601)"),
  list("whole vector, at_least = 2", quote(squash(start2, span, FALSE, 0, 2)),
       quote(squash(start2, span, FALSE)), "squash(x), same data"),
  list("  the same", quote(squash(start2, span, FALSE, 0, 2)),
       quote(slice(coverage(ir2), lower = 2, rangesOnly = TRUE)), "IRanges::slice(coverage(), lower = 2)"),
  list("250,000 groups of 4, gap = 600", quote(squash_by(start, span, by, FALSE, 600)),
       quote(squash_by(start, span, by, FALSE)), "squash_by(x), same data"),
  list("  the same", quote(squash_by(start, span, by, FALSE, 600)),
       quote(IRanges::reduce(irl, min.gapwidth = 601L)), "IRanges::reduce(min.gapwidth = 601)"),
  list("250,000 groups of 4, at_least = 2", quote(squash_by(start, span, by, FALSE, 0, 2)),
       quote(squash_by(start, span, by, FALSE)), "squash_by(x), same data"),
  list("pad 250,000 x 4 spans by 60 s", quote(pad()),
       quote({floor_read(x4$starts, x4$ends); floor_record(pad_size)}),
       "reading + allocating the result (C)"),
  list("filter 250,000 x 4 spans, >= 10 s", quote(filt()),
       quote({floor_read(x4$starts, x4$ends); floor_record(filt_size)}),
       "reading + allocating the result (C)")
)

rows <- Filter(function(r) grepl(keep, r[[1]]), rows)

warm <- numeric(5e7)
warm[] <- 0
rm(warm)

time_once <- function(expr) {
  invisible(gc(FALSE))
  t0 <- bench::hires_time()
  eval(expr, globalenv())
  as.numeric(bench::hires_time() - t0)
}
best_of <- function(expr) min(replicate(3, time_once(expr)))

ratio <- matrix(NA_real_, length(rows), rounds)
ours_ms <- matrix(NA_real_, length(rows), rounds)
for (r in seq_len(rounds)) {
  for (i in seq_along(rows)) {
    t_ours <- best_of(rows[[i]][[2]])
    t_other <- best_of(rows[[i]][[3]])
    ratio[i, r] <- t_ours / t_other
    ours_ms[i, r] <- 1000 * t_ours
  }
}
cat(sprintf("%d rounds; ratio = chronoset / other (median, min-max)\n\n", rounds))
cat(sprintf("%-36s %8s  %-18s %s\n", "work", "ms", "ratio", "other"))
for (i in seq_along(rows)) {
  cat(sprintf("%-36s %8.1f  %5.2f (%4.2f-%4.2f)  %s\n", rows[[i]][[1]], median(ours_ms[i, ]),
              median(ratio[i, ]), min(ratio[i, ]), max(ratio[i, ]), rows[[i]][[4]]))
}
