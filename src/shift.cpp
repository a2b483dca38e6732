#include "shift.h"

namespace chronoset {

void stop_shift_not_finite(R_xlen_t i, double value) {
  const char* what = std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
  stop("`by[%lld]` is %s, but a shift must be a finite number of seconds or NA.",
       static_cast<long long>(i) + 1, what);
}

}  // namespace chronoset

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_shift_cpp(chronoset::SpansetArg x,
                             chronoset::Doubles by) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return shift_vector(SpansetVectorView(x, kSpanset), ShiftView(by));
  }));
}

// An interval is one span, so it is shifted as it is read rather than
// turned into a span set first.

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_shift_cpp(chronoset::Doubles start, chronoset::Doubles span,
                           chronoset::Doubles by) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return shift_vector(IntvlVectorView(start, span, kIntvl), ShiftView(by));
  }));
}
