#include "unnest.h"

namespace chronoset {

void stop_too_many_rows(long long rows) {
  Rcpp::stop("The result would have %lld rows, more than a data frame can hold.", rows);
}

// What as.data.frame() makes of the named list of columns, built directly:
// names, class, then compact row names c(NA, -rows) for the default 1..rows.
Rcpp::List make_unnest_frame(SEXP key, SEXP start, SEXP end, SEXP size, R_xlen_t rows) {
  const bool with_size = size != R_NilValue;
  Rcpp::List df(with_size ? 4 : 3);
  Rcpp::CharacterVector names(with_size ? 4 : 3);
  SET_VECTOR_ELT(df, 0, key);
  SET_VECTOR_ELT(df, 1, start);
  SET_VECTOR_ELT(df, 2, end);
  names[0] = "key";
  names[1] = "start";
  names[2] = "end";
  if (with_size) {
    SET_VECTOR_ELT(df, 3, size);
    names[3] = "size";
  }
  Rf_setAttrib(df, R_NamesSymbol, names);
  Rf_setAttrib(df, R_ClassSymbol, Rcpp::CharacterVector::create("data.frame"));
  Rcpp::IntegerVector row_names(rows > 0 ? 2 : 0);
  if (rows > 0) {
    row_names[0] = NA_INTEGER;
    row_names[1] = -static_cast<int>(rows);
  }
  Rf_setAttrib(df, R_RowNamesSymbol, row_names);
  return df;
}

}  // namespace chronoset

using namespace chronoset;

namespace {

// The size column and the dropping of empty elements are fixed for the whole
// call, so each combination is its own loop.
template <class View>
Rcpp::List unnest_dispatch(const View& view, const StringArg& tzone, const StringArg& on_empty,
                           bool with_size) {
  const bool drop = on_empty.equals("drop");
  if (with_size) {
    return drop ? spanset_unnest_impl<true, true>(view, tzone)
                : spanset_unnest_impl<true, false>(view, tzone);
  }
  return drop ? spanset_unnest_impl<false, true>(view, tzone)
              : spanset_unnest_impl<false, false>(view, tzone);
}

}  // namespace

// [[Rcpp::export]]
Rcpp::List spanset_unnest_cpp(Rcpp::IntegerVector size, Rcpp::List starts, Rcpp::List ends,
                              chronoset::StringArg tzone, chronoset::StringArg on_empty,
                              bool with_size) {
  return unnest_dispatch(SpansetVectorView(size, starts, ends), tzone, on_empty, with_size);
}

// [[Rcpp::export]]
Rcpp::List intvl_unnest_cpp(Rcpp::NumericVector start, Rcpp::NumericVector span,
                            chronoset::StringArg tzone, chronoset::StringArg on_empty,
                            bool with_size) {
  return unnest_dispatch(IntvlVectorView(start, span), tzone, on_empty, with_size);
}
