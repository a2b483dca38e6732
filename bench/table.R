# Where each family stands against its floor or its fastest peer, in one run.
#
#   R_LIBS=<lib with chronoset> Rscript bench/table.R [rounds] [regex]
#
# The optional regex keeps only the rows whose label matches it.
# Every row times chronoset and the floor or peer on the same data, back to
# back, once per round, and prints the ratio chronoset / other as the median
# over rounds with its min-max (below 1: chronoset is faster). Absolute times
# on a shared machine mean little; the ratios within one round hold better.
#
# Floors that R cannot express without per-element interpreter calls
# (allocating a record of given sizes, reading a record once) are small C++
# functions compiled below with Rcpp; they do nothing but that work.
#
# Peak memory of a whole-vector squash is measured last, each side in a fresh
# R process, as the growth of the resident-set high-water mark over the
# resident set before the call (Linux: /proc/self/status, reset through
# /proc/self/clear_refs).

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args)) as.integer(args[[1]]) else 7L
keep <- if (length(args) > 1) args[[2]] else ""

# Page faults are costly on virtual machines, and glibc hands large freed
# blocks back to the system, so every fresh result would pay for touching new
# pages and timings would hinge on when R last collected.
tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
if (Sys.getenv("GLIBC_TUNABLES") != tunables && length(script) == 1) {
  status <- system2(file.path(R.home("bin"), "Rscript"), shQuote(c(script, args)),
                    env = paste0("GLIBC_TUNABLES=", tunables))
  quit(save = "no", status = status)
}

Sys.setenv(TZ = "UTC")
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

# ---- data -------------------------------------------------------------------
# Intervals that all overlap their partner (one-span intersections), and
# intervals that never do (empty intersections).
a <- as.double(sample.int(1e8, n, replace = TRUE))
a_span <- as.double(sample(1000:2000, n, replace = TRUE))
c1 <- a + sample(0:900, n, replace = TRUE)
c1_span <- as.double(sample(1:1000, n, replace = TRUE))
c0 <- a + a_span + sample(1:900, n, replace = TRUE)
one_size <- rep(1L, n)
zero_size <- integer(n)

# Span sets of 4 spans, 250,000 elements, for union and unnest.
m <- 250000L
k <- 4L
spansets <- function() {
  vals <- apply(matrix(sample(1:100, 2L * k * m, replace = TRUE), nrow = 2L * k), 2, cumsum)
  group <- rep(seq_len(m), each = k)
  list(size = rep(k, m), starts = unname(split(as.double(vals[c(TRUE, FALSE), ]), group)),
       ends = unname(split(as.double(vals[c(FALSE, TRUE), ]), group)))
}
x4 <- spansets()
y4 <- spansets()
union_exact <- cpp("spanset_spanset_union_exact_cpp")
u <- union_exact(x4, y4)
u_size <- u$size
rm(u)

# A point and a span set of 3 spans per element, also as six plain columns.
gaps <- matrix(sample(1:3000, 6 * n, replace = TRUE), nrow = 6)
bounds <- apply(gaps, 2, cumsum) + rep(as.double(sample.int(1e7, n, replace = TRUE)), each = 6)
p_size <- rep(3L, n)
p_starts <- unname(split(as.vector(bounds[c(1, 3, 5), ]), rep(seq_len(n), each = 3)))
p_ends <- unname(split(as.vector(bounds[c(2, 4, 6), ]), rep(seq_len(n), each = 3)))
s1 <- bounds[1, ]; s2 <- bounds[3, ]; s3 <- bounds[5, ]
e1 <- bounds[2, ]; e2 <- bounds[4, ]; e3 <- bounds[6, ]
pt <- bounds[1, ] + sample(-100:12000, n, replace = TRUE) + 0.5
rm(gaps, bounds)

# Squash: 1e6 intervals in 250,000 random groups of 4.
sq_start <- as.double(sample.int(1e9, n, replace = TRUE))
sq_span <- as.double(sample.int(1000L, n, replace = TRUE))
g <- 250000L
grp <- sample(rep(seq_len(g), each = 4L))
by <- unname(split(seq_len(n), grp))
irl <- split(IRanges(start = as.integer(sq_start), width = as.integer(sq_span)), grp)
sqx <- spanset(.POSIXct(sq_start, "UTC"), .POSIXct(sq_start + sq_span, "UTC"))
# The same groups with each group's elements next to each other, as a split
# list holds them: the gather then reads memory in order.
in_groups <- order(grp)
sq_start_g <- sq_start[in_groups]
sq_span_g <- sq_span[in_groups]
by_adjacent <- unname(split(seq_len(n), grp[in_groups]))
sq_size <- cpp("intvl_squash_by_cpp")(sq_start, sq_span, by, FALSE)$size
sqr <- as_spanset_record(sqx); sqs <- sqr$size; sqst <- sqr$starts; sqen <- sqr$ends

# Interval overlaps, and the two-double comparison floor.
ov_b <- pmax(1, a + sample(-2000:2000, n, replace = TRUE))
ov_b_span <- as.double(sample(0:4000, n, replace = TRUE))
dx <- runif(n)
dy <- runif(n)

# ---- checks: the same answers before any timing ----------------------------
ii <- cpp("intvl_intvl_intersect_cpp")
stopifnot(
  all(ii(a, a_span, c1, c1_span, "[]")$size == 1L),
  all(ii(a, a_span, c0, c1_span, "[]")$size == 0L),
  identical(cpp("point_spanset_within_cpp")(pt, p_size, p_starts, p_ends, "[]"),
            (pt >= s1 & pt <= e1) | (pt >= s2 & pt <= e2) | (pt >= s3 & pt <= e3)),
  identical(cpp("intvl_squash_by_cpp")(sq_start, sq_span, by, FALSE)$size,
            unname(lengths(IRanges::reduce(irl)))),
  identical(span_squash_by(sqx, by), span_squash_by(sqx, grp))
)

# ---- rows -------------------------------------------------------------------
# Each row: label, elements the ns figure is per, chronoset, other, and what
# the other is.
rows <- list(
  list("interval intersect, one-span results", n,
       quote(ii(a, a_span, c1, c1_span, "[]")),
       quote(floor_record(one_size)), "allocating the record (C)"),
  list("  the same against plain R", n,
       quote(ii(a, a_span, c1, c1_span, "[]")),
       quote(list(size = rep(1L, n), starts = as.list(a), ends = as.list(c1))),
       "as.list() of starts and ends"),
  list("interval intersect, empty results", n,
       quote(ii(a, a_span, c0, c1_span, "[]")),
       quote(floor_record(zero_size)), "allocating the record (C)"),
  list("span-set union, 4 spans (normal form)", m,
       quote(union_exact(x4, y4)),
       quote({floor_read(x4$starts, x4$ends); floor_read(y4$starts, y4$ends); floor_record(u_size)}),
       "reading both + allocating the record (C)"),
  list("point within a span set of 3 spans", n,
       quote(cpp("point_spanset_within_cpp")(pt, p_size, p_starts, p_ends, "[]")),
       quote((pt >= s1 & pt <= e1) | (pt >= s2 & pt <= e2) | (pt >= s3 & pt <= e3)),
       "R on six pre-split columns"),
  list("squash by group, 4 per group (routine)", g,
       quote(cpp("intvl_squash_by_cpp")(sq_start, sq_span, by, FALSE)),
       quote(IRanges::reduce(irl)), "IRanges::reduce on a split list"),
  list("  the same, each group's elements adjacent", g,
       quote(cpp("intvl_squash_by_cpp")(sq_start_g, sq_span_g, by_adjacent, FALSE)),
       quote(IRanges::reduce(irl)), "IRanges::reduce on a split list"),
  list("  the same against its allocation floor", g,
       quote(cpp("intvl_squash_by_cpp")(sq_start, sq_span, by, FALSE)),
       quote(floor_record(sq_size)), "allocating the result record (C)"),
  list("span_squash_by(), positions list", g,
       quote(span_squash_by(sqx, by)),
       quote(cpp("spanset_squash_by_cpp")(sqs, sqst, sqen, by, FALSE)), "its routine"),
  list("span_squash_by(), grouping vector", g,
       quote(span_squash_by(sqx, grp)),
       quote(cpp("spanset_squash_by_cpp")(sqs, sqst, sqen, by, FALSE)), "the routine on positions"),
  list("unnest, 250,000 x 4 spans", m,
       quote(cpp("spanset_unnest_cpp")(x4$size, x4$starts, x4$ends, "UTC", "drop", FALSE)),
       quote(list(key = rep.int(seq_len(m), x4$size), start = unlist(x4$starts, use.names = FALSE),
                  end = unlist(x4$ends, use.names = FALSE))),
       "rep + unlist of the columns"),
  list("interval overlaps, closed", n,
       quote(cpp("intvl_intvl_overlaps_cpp")(a, a_span, ov_b, ov_b_span, "[]")),
       quote(dx < dy), "x < y on two doubles"),
  list("interval within, open", n,
       quote(cpp("intvl_intvl_within_cpp")(a, a_span, ov_b, ov_b_span, "()")),
       quote(dx < dy), "x < y on two doubles")
)

rows <- Filter(function(r) grepl(keep, r[[1]]), rows)

time_once <- function(expr) {
  invisible(gc(FALSE))
  t0 <- bench::hires_time()
  eval(expr, globalenv())
  as.numeric(bench::hires_time() - t0)
}
# Best of three per side per round: the least disturbed figure of each.
best_of <- function(expr) min(replicate(3, time_once(expr)))

warm <- numeric(5e7)
warm[] <- 0
rm(warm)

ratio <- matrix(NA_real_, length(rows), rounds)
ours_ns <- matrix(NA_real_, length(rows), rounds)
for (r in seq_len(rounds)) {
  for (i in seq_along(rows)) {
    row <- rows[[i]]
    t_ours <- best_of(row[[3]])
    t_other <- best_of(row[[4]])
    ratio[i, r] <- t_ours / t_other
    ours_ns[i, r] <- t_ours * 1e9 / row[[2]]
  }
}

cat(sprintf("%d rounds; ratio = chronoset / other (median, min-max); ns per element or group\n\n", rounds))
cat(sprintf("%-40s %8s  %-18s %s\n", "work", "ns", "ratio", "other"))
for (i in seq_along(rows)) {
  row <- rows[[i]]
  cat(sprintf("%-40s %8.0f  %5.2f (%4.2f-%4.2f)  %s\n", row[[1]], median(ours_ns[i, ]),
              median(ratio[i, ]), min(ratio[i, ]), max(ratio[i, ]), row[[5]]))
}

# ---- peak memory of a whole-vector squash -----------------------------------
if (!grepl(keep, "whole-vector squash, peak bytes per span")) quit(save = "no")
peak_script <- '
  args <- commandArgs(trailingOnly = TRUE)
  suppressPackageStartupMessages({library(chronoset); library(IRanges)})
  set.seed(1)
  n <- 1e6
  s <- sample.int(1e9, n, replace = TRUE)
  w <- sample.int(1000L, n, replace = TRUE)
  if (args[[1]] == "chronoset") {
    f <- getFromNamespace("intvl_squash_cpp", "chronoset")
    st <- as.double(s); sp <- as.double(w)
    run <- function() f(st, sp, FALSE)
  } else {
    ir <- IRanges(start = s, width = w)
    run <- function() IRanges::reduce(ir)
  }
  invisible(gc()); invisible(gc())
  status <- function(key) {
    l <- grep(paste0("^", key, ":"), readLines("/proc/self/status"), value = TRUE)
    as.numeric(gsub("[^0-9]", "", l)) * 1024
  }
  writeLines("5", "/proc/self/clear_refs")
  before <- status("VmRSS")
  res <- run()
  peak <- status("VmHWM") - before
  cat(peak / n, "\n")
'
peak_file <- tempfile(fileext = ".R")
writeLines(peak_script, peak_file)
peak <- function(who) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c(peak_file, who), stdout = TRUE)
  as.numeric(out[length(out)])
}
pk <- vapply(seq_len(3), function(i) c(peak("chronoset"), peak("IRanges")), numeric(2))
cat(sprintf("\n%-40s %8.1f  %5.2f (%4.2f-%4.2f)  %s\n", "whole-vector squash, peak bytes per span",
            median(pk[1, ]), median(pk[1, ] / pk[2, ]), min(pk[1, ] / pk[2, ]), max(pk[1, ] / pk[2, ]),
            sprintf("IRanges::reduce (%.1f bytes per span)", median(pk[2, ]))))
