# span_recurring() and span_by_period() against their allocation floors and
# against the fastest clock idiom on the same data, in one run; for
# span_by_period() also against reading x and allocating the frame, the least
# that any one pass must do.
# `Rscript bench/calendar.R [rounds] [rows] [spans] [peer]` (defaults 3, 1e5
# rows for span_recurring, 1e6 spans for span_by_period, "clock"; "none"
# leaves out the clock idiom, which takes minutes at 1e5 rows); ratios are time / chronoset time for
# peers (above 1: chronoset is faster) and chronoset time / floor for floors.
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
})
args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args) >= 1) as.integer(args[[1]]) else 3L
n <- if (length(args) >= 2) as.numeric(args[[2]]) else 1e5
m <- if (length(args) >= 3) as.numeric(args[[3]]) else 1e6
use_clock <- (length(args) < 4 || args[[4]] == "clock") && requireNamespace("clock", quietly = TRUE)

Rcpp::cppFunction('
List floor_record(IntegerVector size) {
  // Allocates a record of the given sizes and writes every value once: the
  // least any builder of that result must do.
  R_xlen_t n = size.size();
  List starts(n), ends(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    int k = size[i];
    if (k == NA_INTEGER) continue;
    SEXP s = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(starts, i, s);
    SEXP e = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(ends, i, e);
    double* ps = REAL(s);
    double* pe = REAL(e);
    for (int j = 0; j < k; ++j) { ps[j] = j; pe[j] = j + 1; }
  }
  return List::create(_["size"] = size, _["starts"] = starts, _["ends"] = ends);
}')

Rcpp::cppFunction('
List floor_frame(IntegerVector size) {
  // The columns of a span_by_period() result of these piece counts, filled.
  R_xlen_t n = size.size();
  IntegerVector key(n);
  NumericVector period(n), length(n);
  List starts(n), ends(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    int k = size[i];
    key[i] = i; period[i] = i; length[i] = i;
    if (k == 1) {
      SET_VECTOR_ELT(starts, i, Rf_ScalarReal(i));
      SET_VECTOR_ELT(ends, i, Rf_ScalarReal(i));
      continue;
    }
    SEXP s = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(starts, i, s);
    SEXP e = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(ends, i, e);
    for (int j = 0; j < k; ++j) { REAL(s)[j] = j; REAL(e)[j] = j; }
  }
  return List::create(key, period, length, size, starts, ends);
}')

Rcpp::cppFunction('
double floor_read(List starts, List ends) {
  // Reads every value of a record once, checking each part as any reader of
  // an untrusted record must.
  double acc = 0;
  R_xlen_t n = starts.size();
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP s = VECTOR_ELT(starts, i), e = VECTOR_ELT(ends, i);
    if (TYPEOF(s) != REALSXP || TYPEOF(e) != REALSXP) continue;
    R_xlen_t k = Rf_xlength(s);
    if (Rf_xlength(e) != k) continue;
    const double* ps = REAL_RO(s);
    const double* pe = REAL_RO(e);
    for (R_xlen_t j = 0; j < k; ++j) acc += ps[j] + pe[j];
  }
  return acc;
}')

time_one <- function(expr, env = parent.frame()) {
  invisible(gc())
  as.numeric(system.time(eval(expr, env))[["elapsed"]])
}
rounds_of <- function(exprs, rounds) {
  t <- matrix(NA_real_, rounds, length(exprs), dimnames = list(NULL, names(exprs)))
  for (r in seq_len(rounds)) for (nm in names(exprs)) t[r, nm] <- time_one(exprs[[nm]])
  t
}
report <- function(title, t, floor_names = character()) {
  cat(sprintf("\n%s (median and fastest of %d rounds)\n", title, nrow(t)))
  med <- apply(t, 2, median)
  low <- apply(t, 2, min)
  for (nm in names(med)) cat(sprintf("  %-34s %8.0f ms %8.0f ms\n", nm, med[[nm]] * 1e3, low[[nm]] * 1e3))
  ours <- med[[1]]
  for (nm in names(med)[-1]) {
    r <- if (nm %in% floor_names) t[, 1] / t[, nm] else t[, nm] / t[, 1]
    what <- if (nm %in% floor_names) sprintf("%s / %s", names(med)[1], nm) else sprintf("%s / %s", nm, names(med)[1])
    fast <- if (nm %in% floor_names) low[[1]] / low[[nm]] else low[[nm]] / low[[1]]
    cat(sprintf("  ratio %-50s %.2f (%.2f-%.2f), fastest rounds %.2f\n", what, median(r), min(r), max(r), fast))
  }
}

set.seed(1)
tz <- "Europe/Berlin"

# ---- span_recurring: a year of weekday windows for 100,000 rows ------------------

start <- as.Date("2023-01-01") + sample(0:730, n, TRUE)
end <- start + 364
from <- sample(6:10, n, TRUE) * 3600 + sample(c(0, 1800), n, TRUE)
to <- from + sample(4:9, n, TRUE) * 3600

# The clock idiom: every wanted day of every row as one long vector of local
# times, zoned in one call per end, then cut into rows.
clock_recurring <- function() {
  d <- rep(as.double(start), each = 365) + rep(0:364, n)
  row <- rep(seq_len(n), each = 365)
  keep <- ((d + 3) %% 7) < 5
  d <- d[keep]
  row <- row[keep]
  loc <- d * 86400 + from[row]
  zone <- function(secs) {
    nt <- clock::as_naive_time(clock::duration_seconds(secs))
    as.double(as.POSIXct(clock::as_zoned_time(nt, tz, nonexistent = "roll-forward",
                                              ambiguous = "earliest")))
  }
  s <- zone(loc)
  e <- zone(loc + (to - from)[row])
  f <- structure(row, levels = as.character(seq_len(n)), class = "factor")
  list(size = tabulate(row, n), starts = unname(split(s, f)), ends = unname(split(e, f)))
}

res <- span_recurring(from, to, start, end, days = 1:5, tzone = tz)
sizes <- span_size(res)
cat(sprintf("span_recurring: %d rows, %.1f million spans\n", n, sum(sizes) / 1e6))
if (use_clock) {
  chk <- clock_recurring()
  rr <- as_spanset_record(res)
  stopifnot(identical(chk$starts, rr$starts), identical(chk$ends, rr$ends))
  rm(rr)
  rm(chk)
}
exprs <- list(
  span_recurring = quote(span_recurring(from, to, start, end, days = 1:5, tzone = tz)),
  `allocating the result (C)` = quote(floor_record(sizes))
)
if (use_clock) exprs$`clock, vectorised` <- quote(clock_recurring())
report(sprintf("span_recurring, %g rows x 1 year of weekdays", n), rounds_of(exprs, rounds),
       floor_names = "allocating the result (C)")
rm(res)

# ---- span_by_period: 1e6 spans of up to two days, by day ------------------------------

s <- as.double(as.POSIXct("2024-01-01", tz = tz)) + sort(runif(m, 0, 3 * 365 * 86400))
x <- spanset(.POSIXct(s, tz), .POSIXct(s + runif(m, 0, 2 * 86400), tz))
p <- span_by_period(x, "day")
cat(sprintf("\nspan_by_period: %d spans, %d rows\n", m, nrow(p)))
piece_sizes <- span_size(p$spans)
rm(p)
x_starts <- as_spanset_record(x)$starts
x_ends <- as_spanset_record(x)$ends
exprs <- list(
  span_by_period = quote(span_by_period(x, "day")),
  `allocating the output frame (C)` = quote(floor_frame(piece_sizes)),
  `reading x, allocating the frame (C)` = quote({floor_read(x_starts, x_ends); floor_frame(piece_sizes)})
)
report(sprintf("span_by_period, %g spans by day", m), rounds_of(exprs, rounds),
       floor_names = c("allocating the output frame (C)", "reading x, allocating the frame (C)"))
