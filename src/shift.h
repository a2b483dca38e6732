// Shift: every span of every element moved by a number of seconds, one
// number per element, recycled against the elements.
#ifndef CHRONOSET_SHIFT_H
#define CHRONOSET_SHIFT_H

#include <Rcpp.h>

#include <cmath>

#include "buffer.h"
#include "setops.h"
#include "views.h"

namespace chronoset {

[[noreturn]] void stop_shift_not_finite(R_xlen_t i, double value);

// The shifts, one per element. NA leaves its element missing; any other
// non-finite value is refused before a single span is written, since Inf
// plus -Inf would leave NaN in a span.
class ShiftView {
 public:
  using element_type = double;

  const double* by;
  R_xlen_t n;

  explicit ShiftView(const Doubles& by_) : by(by_.data()), n(by_.size()) {
    for (R_xlen_t i = 0; i < n; ++i) {
      if ((i & 4095) == 0) add_work(4096);
      const double b = by[i];
      if (!std::isfinite(b) && !R_IsNA(b)) stop_shift_not_finite(i, b);
    }
  }

  R_xlen_t length() const { return n; }
  const char* length_name() const { return "by"; }
  double element(R_xlen_t i) const { return by[i]; }
};

// Adding the same value keeps the starts in order, but rounding can make a
// gap between two spans vanish, so spans are joined where they come to meet;
// the result is in normal form whenever the spans were sorted by start.
template <class X, class By>
SEXP shift_impl(const X& x, const By& by, R_xlen_t n) {
  SpansetBuffer out(n, 8);
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto e = x.element(i);
    const double b = by.element(i);
    if (e.is_na || std::isnan(b)) {
      out.add_na_element();
    } else {
      const double* s = span_starts(e);
      const double* en = span_ends(e);
      for (int j = 0, k = span_count(e); j < k; ++j) out.join_span(s[j] + b, en[j] + b);
      out.finish_element();
    }
    add_work(work_of(e));
  }
  return out.get_results();
}

template <class X>
SEXP shift_vector(const X& x, const ShiftView& by) {
  const R_xlen_t n = common_length(x, by);
  return with_recycling(x, by, n, [](const auto& x1, const auto& by1, R_xlen_t m) {
    return shift_impl(x1, by1, m);
  });
}

}  // namespace chronoset

#endif
