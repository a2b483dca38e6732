#include "buffer.h"

namespace chronoset {

void stop_too_many_spans(long long count) {
  Rcpp::stop("A result element would hold %lld spans, more than an R integer can count.", count);
}

Rcpp::List make_record(SEXP size, SEXP starts, SEXP ends) {
  return Rcpp::List::create(Rcpp::Named("size") = size, Rcpp::Named("starts") = starts,
                            Rcpp::Named("ends") = ends);
}

Rcpp::List SpansetBuffer::get_results() const { return make_record(size, starts, ends); }

Rcpp::List spanset_result_empty() {
  return make_record(Rcpp::IntegerVector(0), Rcpp::List(0), Rcpp::List(0));
}

Rcpp::List spanset_result_na() {
  return make_record(Rcpp::IntegerVector::create(NA_INTEGER), Rcpp::List(1), Rcpp::List(1));
}

Rcpp::List spanset_result_hole() {
  return make_record(Rcpp::IntegerVector::create(0),
                     Rcpp::List::create(Rcpp::NumericVector(0)),
                     Rcpp::List::create(Rcpp::NumericVector(0)));
}

}  // namespace chronoset
