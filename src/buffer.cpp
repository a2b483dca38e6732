/*
 * Builds the finished R objects that results are returned in: span-set records, data frames and a
 * few fixed records. The record makers hand their parts to `make_record`, and what they return
 * stays on the protect stack of the guarded body that called them.
 */
#include "buffer.h"

namespace chronoset {

void stop_too_many_spans(long long count) {
  stop("A result element would hold %lld spans, more than an R integer can count.", count);
}

// The parts must already be protected by the caller, since the list is allocated before they are
// stored in it.
SEXP make_record(SEXP size, SEXP starts, SEXP ends) {
  SEXP rec = protect(Rf_allocVector(VECSXP, 3));
  SET_VECTOR_ELT(rec, 0, size);
  SET_VECTOR_ELT(rec, 1, starts);
  SET_VECTOR_ELT(rec, 2, ends);
  SEXP nms = protect(Rf_allocVector(STRSXP, 3));
  SET_STRING_ELT(nms, 0, Rf_mkChar("size"));
  SET_STRING_ELT(nms, 1, Rf_mkChar("starts"));
  SET_STRING_ELT(nms, 2, Rf_mkChar("ends"));
  Rf_setAttrib(rec, R_NamesSymbol, nms);
  return rec;
}

SEXP make_data_frame(const char* const* names, const SEXP* columns, int ncol, R_xlen_t rows) {
  SEXP df = protect(Rf_allocVector(VECSXP, ncol));
  SEXP nms = protect(Rf_allocVector(STRSXP, ncol));
  for (int j = 0; j < ncol; ++j) {
    SET_VECTOR_ELT(df, j, columns[j]);
    SET_STRING_ELT(nms, j, Rf_mkChar(names[j]));
  }
  Rf_setAttrib(df, R_NamesSymbol, nms);
  Rf_setAttrib(df, R_ClassSymbol, protect(Rf_mkString("data.frame")));
  // Zero rows take integer(0) instead of the compact pair; 3 rows take c(NA, -3). The cast below
  // needs `rows` to fit an int.
  SEXP row_names = protect(Rf_allocVector(INTSXP, rows > 0 ? 2 : 0));
  if (rows > 0) {
    INTEGER(row_names)[0] = NA_INTEGER;
    INTEGER(row_names)[1] = -static_cast<int>(rows);
  }
  Rf_setAttrib(df, R_RowNamesSymbol, row_names);
  return df;
}

SEXP SpansetBuffer::get_results() const { return make_record(size, starts, ends); }

SEXP spanset_result_empty() {
  return make_record(protect(Rf_allocVector(INTSXP, 0)), protect(Rf_allocVector(VECSXP, 0)),
                     protect(Rf_allocVector(VECSXP, 0)));
}

SEXP spanset_result_na() {
  SEXP size = protect(Rf_ScalarInteger(NA_INTEGER));
  // Both list slots stay NULL, the form `add_na_element` gives a missing element.
  return make_record(size, protect(Rf_allocVector(VECSXP, 1)), protect(Rf_allocVector(VECSXP, 1)));
}

SEXP spanset_result_hole() {
  SEXP size = protect(Rf_ScalarInteger(0));
  SEXP starts = protect(Rf_allocVector(VECSXP, 1));
  // The new vector needs no protect: it is stored before the next allocation.
  SET_VECTOR_ELT(starts, 0, Rf_allocVector(REALSXP, 0));
  SEXP ends = protect(Rf_allocVector(VECSXP, 1));
  SET_VECTOR_ELT(ends, 0, Rf_allocVector(REALSXP, 0));
  return make_record(size, starts, ends);
}

}  // namespace chronoset
