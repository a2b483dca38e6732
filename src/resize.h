// Resize: padding each span of an element by a length of time at either end,
// and keeping only the spans whose length lies in a range. Both read an
// element as the time it covers (its pieces), so the result does not depend
// on how the element was written, and both write normal form.
#ifndef CHRONOSET_RESIZE_H
#define CHRONOSET_RESIZE_H

#include <Rcpp.h>

#include <cmath>

#include "buffer.h"
#include "setops.h"
#include "views.h"

namespace chronoset {

// Two lengths of time per element, in seconds (before and after, or the
// shortest and longest length kept), recycled together against the elements.
struct LengthPair {
  double a;
  double b;
};

[[noreturn]] void stop_length_not_allowed(const char* name, R_xlen_t i, double value, bool finite);
[[noreturn]] void stop_pair_lengths(const PairNames& nm, R_xlen_t n1, R_xlen_t n2);
[[noreturn]] void stop_pad_overflow(R_xlen_t i, double end);

// Checked in full before any span is written: a NaN (or, for pads, an
// infinity, which would meet an infinite end as NaN) is refused naming its
// position.
class LengthPairView {
 public:
  using element_type = LengthPair;

  const double* a;
  const double* b;
  R_xlen_t n;
  PairNames names;

  LengthPairView(const Doubles& a_, const Doubles& b_, PairNames nm, bool finite)
      : a(a_.data()), b(b_.data()), n(a_.size()), names(nm) {
    if (b_.size() != n) stop_pair_lengths(nm, n, b_.size());
    for (R_xlen_t i = 0; i < n; ++i) {
      if ((i & 4095) == 0) add_work(4096);
      check(a[i], nm.first, i, finite);
      check(b[i], nm.second, i, finite);
    }
  }

  R_xlen_t length() const { return n; }
  const char* length_name() const { return names.first; }
  LengthPair element(R_xlen_t i) const { return LengthPair{a[i], b[i]}; }

 private:
  static void check(double v, const char* name, R_xlen_t i, bool finite) {
    if (std::isnan(v) || (finite && !std::isfinite(v))) stop_length_not_allowed(name, i, v, finite);
  }
};

// A piece [s, e] becomes [s - before, e + after]. Pieces keep their order of
// start, so padded pieces that come to meet are joined as they are written.
// One that would end before it starts is gone; so is an instant under a
// negative total pad, also where rounding (or an infinite end) would keep its
// two ends equal.
// A finite end pushed past the largest double would become an infinite one,
// which means "unbounded" here, not "late": refused, naming the element.
struct Pad {
  template <class E>
  void operator()(const E& x, const LengthPair& p, SpansetBuffer& out, R_xlen_t i) const {
    const double before = p.a, after = p.b;
    const bool shrinks = before + after < 0;
    for (Pieces q(x); q.next();) {
      const double s = q.start - before, e = q.end + after;
      if (std::isinf(s) && std::isfinite(q.start)) stop_pad_overflow(i, s);
      if (std::isinf(e) && std::isfinite(q.end)) stop_pad_overflow(i, e);
      if (s > e || (shrinks && q.start == q.end)) continue;
      out.join_span(s, e);
    }
    out.finish_element();
  }
};

// Keeps the pieces with min <= length <= max; an instant has length 0, also at
// -Inf and Inf, where end - start would be NaN.
struct Filter {
  template <class E>
  void operator()(const E& x, const LengthPair& p, SpansetBuffer& out, R_xlen_t) const {
    const double lo = p.a, hi = p.b;
    for (Pieces q(x); q.next();) {
      const double len = q.start == q.end ? 0 : q.end - q.start;
      if (len >= lo && len <= hi) out.add_span(q.start, q.end);
    }
    out.finish_element();
  }
};

// `x_size` is the size of x before recycling, so that a refusal names the
// element of x that it is about.
template <class X, class P, class Op>
SEXP resize_impl(const X& x, const P& lengths, Op op, R_xlen_t n, R_xlen_t x_size) {
  SpansetBuffer out(n, 8);
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto e = x.element(i);
    if (e.is_na) {
      out.add_na_element();
    } else {
      op(e, lengths.element(i), out, x_size == 1 ? 0 : i);
    }
    add_work(work_of(e));
  }
  return out.get_results();
}

template <class X, class Op>
SEXP resize_vector(const X& x, const LengthPairView& lengths, Op op) {
  const R_xlen_t n = common_length(x, lengths);
  if (n == 0) return spanset_result_empty();
  const R_xlen_t x_size = x.length();
  return with_recycling(x, lengths, n, [&](const auto& x1, const auto& l1, R_xlen_t m) {
    return resize_impl(x1, l1, op, m, x_size);
  });
}

}  // namespace chronoset

#endif
