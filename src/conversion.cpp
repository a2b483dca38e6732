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
