/*
 * Turns a view with at most one span per element into a spanset record; it must run inside
 * guarded(), which pops its protections.
 */
#ifndef CHRONOSET_CONVERSION_H
#define CHRONOSET_CONVERSION_H

#include <Rcpp.h>

#include "buffer.h"
#include "views.h"

namespace chronoset {

// Every element has at most one span, so the three parts are written directly.
template <class View>
SEXP as_spanset_impl(const View& view) {
  const R_xlen_t n = view.length();
  SEXP size = protect(Rf_allocVector(INTSXP, n));
  SEXP starts = protect(Rf_allocVector(VECSXP, n));
  SEXP ends = protect(Rf_allocVector(VECSXP, n));
  int* psize = INTEGER(size);
  element_loop(n, [&](R_xlen_t i) {
    const ScalarView e = view.element(i);
    if (e.is_na) {
      // Both list slots stay NULL, as Rf_allocVector left them.
      psize[i] = NA_INTEGER;
      return;
    }
    psize[i] = 1;
    SEXP s = Rf_allocVector(REALSXP, 1);
    // The protected list now keeps s alive when allocating en triggers a collection.
    SET_VECTOR_ELT(starts, i, s);
    REAL(s)[0] = e.start;
    SEXP en = Rf_allocVector(REALSXP, 1);
    SET_VECTOR_ELT(ends, i, en);
    REAL(en)[0] = e.end;
  });
  return make_record(size, starts, ends);
}

}  // namespace chronoset

#endif
