#include "conversion.h"

using namespace chronoset;

// [[Rcpp::export]]
Rcpp::List as_spanset_intvl_cpp(Rcpp::NumericVector start, Rcpp::NumericVector span) {
  return as_spanset_impl(IntvlVectorView(start, span));
}

// [[Rcpp::export]]
Rcpp::List as_spanset_range_cpp(Rcpp::NumericVector start, Rcpp::NumericVector end) {
  return as_spanset_impl(RangeVectorView(start, end));
}

// [[Rcpp::export]]
Rcpp::List as_spanset_point_cpp(Rcpp::NumericVector x) {
  return as_spanset_impl(PointVectorView(x));
}
