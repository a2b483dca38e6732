#include "unnest.h"

namespace chronoset {

void stop_too_many_rows(long long rows) {
  stop("The result would have %lld rows, more than a data frame can hold.", rows);
}

// What as.data.frame() makes of the named list of columns, built directly:
// names, class, then compact row names c(NA, -rows) for the default 1..rows.
SEXP make_unnest_frame(SEXP key, SEXP start, SEXP end, SEXP size, R_xlen_t rows) {
  const bool with_size = size != R_NilValue;
  const int ncol = with_size ? 4 : 3;
  SEXP df = protect(Rf_allocVector(VECSXP, ncol));
  SEXP names = protect(Rf_allocVector(STRSXP, ncol));
  SET_VECTOR_ELT(df, 0, key);
  SET_VECTOR_ELT(df, 1, start);
  SET_VECTOR_ELT(df, 2, end);
  SET_STRING_ELT(names, 0, Rf_mkChar("key"));
  SET_STRING_ELT(names, 1, Rf_mkChar("start"));
  SET_STRING_ELT(names, 2, Rf_mkChar("end"));
  if (with_size) {
    SET_VECTOR_ELT(df, 3, size);
    SET_STRING_ELT(names, 3, Rf_mkChar("size"));
  }
  Rf_setAttrib(df, R_NamesSymbol, names);
  Rf_setAttrib(df, R_ClassSymbol, protect(Rf_mkString("data.frame")));
  SEXP row_names = protect(Rf_allocVector(INTSXP, rows > 0 ? 2 : 0));
  if (rows > 0) {
    INTEGER(row_names)[0] = NA_INTEGER;
    INTEGER(row_names)[1] = -static_cast<int>(rows);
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
SEXP unnest_dispatch(const View& view, const StringArg& tzone, const StringArg& on_empty,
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
Rcpp::List spanset_unnest_cpp(chronoset::Integers size, Rcpp::List starts, Rcpp::List ends,
                              chronoset::StringArg tzone, chronoset::StringArg on_empty,
                              chronoset::Flag with_size) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return unnest_dispatch(SpansetVectorView(size, starts, ends), tzone, on_empty, with_size);
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_unnest_cpp(chronoset::Doubles start, chronoset::Doubles span,
                            chronoset::StringArg tzone, chronoset::StringArg on_empty,
                            chronoset::Flag with_size) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return unnest_dispatch(IntvlVectorView(start, span), tzone, on_empty, with_size);
  }));
}
