/*
 * Builds a span set from a view of scalar elements, in the layout the enclosing guarded call
 * fixed.
 */
#ifndef CHRONOSET_CONVERSION_H
#define CHRONOSET_CONVERSION_H

#include <Rcpp.h>

#include "buffer.h"
#include "views.h"

namespace chronoset {

// Every element has at most one span.
template <class View>
SEXP as_spanset_impl(const View& view) {
  const R_xlen_t n = view.length();
  SpansetBuffer out(n, 0);
  element_loop(n, [&](R_xlen_t i) {
    const ScalarView e = view.element(i);
    // NA elements are added too, keeping results aligned with the input.
    if (e.is_na) {
      out.add_na_element();
    } else {
      out.add_scalar_element(e.start, e.end);
    }
  });
  return out.get_results();
}

}  // namespace chronoset

#endif
