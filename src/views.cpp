#include "views.h"

namespace chronoset {

SetView SetView::na_view() {
  static const double na_sentinel = NA_REAL;
  return SetView{NA_INTEGER, &na_sentinel, &na_sentinel, true};
}

static const char* plural(long long k) { return k == 1 ? "" : "s"; }

void stop_list_length(const char* list_name, R_xlen_t list_len, const char* size_name,
                         R_xlen_t n) {
  Rcpp::stop("`%s` has %lld element%s but `%s` has %lld.", list_name, (long long)list_len,
             plural(list_len), size_name, (long long)n);
}

void stop_negative_size(const char* size_name, R_xlen_t i, int k) {
  Rcpp::stop("`%s[%lld]` is %d, but a size must be NA or at least 0.", size_name,
             (long long)i + 1, k);
}

void stop_bad_part(const char* list_name, const char* size_name, R_xlen_t i, SEXP part, int k) {
  if (TYPEOF(part) != REALSXP) {
    Rcpp::stop("`%s[[%lld]]` must be a double vector, not of type %s.", list_name,
               (long long)i + 1, Rf_type2char(TYPEOF(part)));
  }
  Rcpp::stop("`%s[[%lld]]` has %lld value%s but `%s[%lld]` is %d.", list_name, (long long)i + 1,
             (long long)XLENGTH(part), plural(XLENGTH(part)), size_name, (long long)i + 1, k);
}

void stop_second_too_short(const char* second_name, R_xlen_t len2, const char* first_name,
                           R_xlen_t n) {
  Rcpp::stop("`%s` has %lld value%s but `%s` has %lld.", second_name, (long long)len2,
             plural(len2), first_name, (long long)n);
}

void stop_lengths_differ(const char* x_name, R_xlen_t nx, const char* y_name, R_xlen_t ny) {
  Rcpp::stop("`%s` has %lld element%s and `%s` has %lld; lengths must be equal unless one is 0 or 1.",
             x_name, (long long)nx, plural(nx), y_name, (long long)ny);
}

}  // namespace chronoset
