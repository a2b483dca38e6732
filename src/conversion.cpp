#include "conversion.h"

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_intvl_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return as_spanset_impl(IntvlVectorView(start, span));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_range_cpp(chronoset::Doubles start, chronoset::Doubles end) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return as_spanset_impl(RangeVectorView(start, end));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_point_cpp(chronoset::Doubles x) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return as_spanset_impl(PointVectorView(x));
  }));
}

// Positions (from 1) of the ranges whose start lies after their end, in
// order. The routines read such a range swapped; the constructor users call
// refuses it unless told otherwise, since a reversed span is more often a
// typing slip than a wish.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector range_reversed_cpp(chronoset::Doubles start, chronoset::Doubles end) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    const RangeVectorView view(start, end);
    const R_xlen_t n = view.length();
    R_xlen_t count = 0;
    for (R_xlen_t i = 0; i < n; ++i) count += view.starts[i] > view.ends[i];
    add_work(static_cast<std::size_t>(n));
    SEXP out = protect(Rf_allocVector(REALSXP, count));
    double* pos = REAL(out);
    for (R_xlen_t i = 0, k = 0; k < count; ++i) {
      if (view.starts[i] > view.ends[i]) pos[k++] = static_cast<double>(i + 1);
    }
    return out;
  }));
}
