/*
 * Packs finished R vectors into the named lists that go back to R, and builds the fixed results
 * for no elements, one NA element and one empty element. SpansetBuffer::get_results() picks the
 * three-field or the five-field record by the buffer's layout, and canned() goes through the same
 * buffer so its results follow that choice too. The builders leave what they allocate on the
 * protect stack, so they must run inside a guarded body.
 */
#include "buffer.h"

namespace chronoset {

void stop_too_many_spans(long long count) {
  stop("A result element would hold %lld spans, more than an R integer can count.", count);
}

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

SEXP make_compact_record(SEXP size, SEXP start, SEXP end, SEXP starts, SEXP ends) {
  static const char* const names[] = {"size", "start", "end", "starts", "ends"};
  // Must stay in the order of `names`: the loop pairs the two by position.
  const SEXP parts[] = {size, start, end, starts, ends};
  SEXP rec = protect(Rf_allocVector(VECSXP, 5));
  SEXP nms = protect(Rf_allocVector(STRSXP, 5));
  for (int j = 0; j < 5; ++j) {
    SET_VECTOR_ELT(rec, j, parts[j]);
    SET_STRING_ELT(nms, j, Rf_mkChar(names[j]));
  }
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
  // No rows take a zero-length integer vector; five rows are stored as c(NA, -5). The count is
  // cast to int, so `rows` must not exceed INT_MAX.
  SEXP row_names = protect(Rf_allocVector(INTSXP, rows > 0 ? 2 : 0));
  if (rows > 0) {
    INTEGER(row_names)[0] = NA_INTEGER;
    INTEGER(row_names)[1] = -static_cast<int>(rows);
  }
  Rf_setAttrib(df, R_RowNamesSymbol, row_names);
  return df;
}

SEXP SpansetBuffer::get_results() const {
  if (compact) {
    if (starts == R_NilValue) {
      // Shared by both fields: R copies it before either is changed.
      SEXP none = protect(Rf_allocVector(VECSXP, n_));
      return make_compact_record(size, start1, end1, none, none);
    }
    return make_compact_record(size, start1, end1, starts, ends);
  }
  return make_record(size, starts, ends);
}

// The canned results, in the call's layout.
namespace {

// `k` only chooses the kind of element: NA_INTEGER gives NA, any other value an empty one.
SEXP canned(R_xlen_t n, int k) {
  SpansetBuffer out(n, 0);
  for (R_xlen_t i = 0; i < n; ++i) {
    if (k == NA_INTEGER) {
      out.add_na_element();
    } else {
      out.add_empty_element();
    }
  }
  return out.get_results();
}

}  // namespace

SEXP spanset_result_empty() { return canned(0, 0); }

SEXP spanset_result_na() { return canned(1, NA_INTEGER); }

SEXP spanset_result_hole() {
  if (Scope::current().compact()) return canned(1, 0);
  // Not the buffer's shared empty vector: a hole of its own, as it always was.
  SEXP size = protect(Rf_ScalarInteger(0));
  SEXP starts = protect(Rf_allocVector(VECSXP, 1));
  // Stored in the protected list at once, so the next allocation cannot collect it.
  SET_VECTOR_ELT(starts, 0, Rf_allocVector(REALSXP, 0));
  SEXP ends = protect(Rf_allocVector(VECSXP, 1));
  SET_VECTOR_ELT(ends, 0, Rf_allocVector(REALSXP, 0));
  return make_record(size, starts, ends);
}

}  // namespace chronoset
