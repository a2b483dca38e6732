# Does splitting allocation-free work across cores pay on this machine? The
# two kinds of loop chronoset has that allocate nothing per element, each
# written once with an OpenMP loop and run with one and two threads:
#  - an interval-pair relation (four double columns in, one logical out);
#  - reading the first start of each element of a record (a walk over list
#    entries, as the accessors do).
# Run: Rscript bench/threads.R   (needs a compiler with OpenMP)
Sys.setenv(PKG_CXXFLAGS = "-fopenmp", PKG_LIBS = "-fopenmp")
Rcpp::sourceCpp(code = r"-(#include <Rcpp.h>
#include <cmath>
#ifdef _OPENMP
#include <omp.h>
#endif
using namespace Rcpp;
inline void bnd(double st, double d, double& lo, double& hi) {
  const double e = st + d; const bool neg = d < 0; lo = neg ? e : st; hi = neg ? st : e;
  const bool whole = std::isnan(e); lo = whole ? R_NegInf : lo; hi = whole ? R_PosInf : hi;
}
// [[Rcpp::export]]
LogicalVector ov(NumericVector xs, NumericVector xd, NumericVector ys, NumericVector yd, int threads) {
  R_xlen_t n = xs.size();
  LogicalVector out(n); int* res = LOGICAL(out);
  const double *a0 = REAL(xs), *a1 = REAL(xd), *b0 = REAL(ys), *b1 = REAL(yd);
  int na = NA_LOGICAL;
  #pragma omp parallel for num_threads(threads) schedule(static)
  for (R_xlen_t i = 0; i < n; ++i) {
    double a, b, c, d; bnd(a0[i], a1[i], a, b); bnd(b0[i], b1[i], c, d);
    bool isna = std::isnan(a0[i]) | std::isnan(a1[i]) | std::isnan(b0[i]) | std::isnan(b1[i]);
    double lo = a > c ? a : c, hi = b < d ? b : d;
    res[i] = isna ? na : (int)(hi >= lo);
  }
  return out;
}
// [[Rcpp::export]]
NumericVector starts1(List starts, int threads) {
  R_xlen_t n = starts.size(); NumericVector out(n); double* o = REAL(out);
  const SEXP* it = (const SEXP*) DATAPTR_RO(starts);
  #pragma omp parallel for num_threads(threads) schedule(static)
  for (R_xlen_t i = 0; i < n; ++i) { SEXP v = it[i]; o[i] = XLENGTH(v) ? REAL_RO(v)[0] : NA_REAL; }
  return out;
}
)-")
set.seed(1)
n <- 1e6
a <- as.double(sample.int(1e8, n, replace = TRUE))
asp <- as.double(sample(1000:2000, n, replace = TRUE))
b <- a + sample(-2000:2000, n, replace = TRUE)
bsp <- as.double(sample(0:4000, n, replace = TRUE))
st <- as.list(runif(n))
tm <- function(e) {
  e <- substitute(e)
  min(replicate(15, {
    gc(FALSE)
    t0 <- bench::hires_time()
    eval(e)
    as.numeric(bench::hires_time() - t0)
  })) * 1e9 / n
}
cat(sprintf("%d cores; ns per element, best of 15\n", parallel::detectCores()))
for (r in 1:3) {
  cat(sprintf("relation: 1 thread %.2f, 2 threads %.2f | first start: 1 thread %.2f, 2 threads %.2f\n",
              tm(ov(a, asp, b, bsp, 1L)), tm(ov(a, asp, b, bsp, 2L)),
              tm(starts1(st, 1L)), tm(starts1(st, 2L))))
}
