// Element-wise relations between span sets, intervals and points: within and
// overlaps, each closed or open, into a logical vector.
#ifndef CHRONOSET_RELATIONS_H
#define CHRONOSET_RELATIONS_H

#include <Rcpp.h>

#include "chronoset_types.h"
#include "views.h"

namespace chronoset {

// Is x within y? x's spans are matched against y's in one forward pass.
//
// Each span of x is tried against exactly one span of y: the first one (from
// where the previous span of x left off) that does not end before it starts.
// So when y holds two spans touching at t, a span of x starting at t is tried
// against the left one only and fails even if the right one would hold it.
// Under open bounds an instant of x is a point and must lie strictly inside;
// any longer span compares non-strictly under both bounds.
template <bool Closed>
struct Within {
  // Bitwise rather than short-circuit operators: the answer is data dependent
  // and a mispredicted branch costs more than the compares it would skip.
  static bool span_within(double b, double c, double d, double e) {
    const bool inside = (d <= b) & (c <= e);
    if (Closed) return inside;
    return inside & !((b == c) & ((b == d) | (c == e)));
  }
  static bool spans(double b, double c, double d, double e) { return span_within(b, c, d, e); }

  static bool scan(const double* xs, const double* xe, int nx, const double* ys,
                   const double* ye, int ny) {
    if (nx == 0 || ny == 0) return false;
    int i = 0;
    for (int k = 0; k < nx; ++k) {
      const double b = xs[k], c = xe[k];
      while (b > ye[i]) {
        if (++i == ny) return false;
      }
      if (!span_within(b, c, ys[i], ye[i])) return false;
    }
    return true;
  }

  bool operator()(const ScalarView& x, const ScalarView& y) const {
    return span_within(x.start, x.end, y.start, y.end);
  }
  bool operator()(const ScalarView& x, const SetView& y) const {
    if (y.size == 1) return span_within(x.start, x.end, y.starts[0], y.ends[0]);
    return scan(&x.start, &x.end, 1, y.starts, y.ends, y.size);
  }
  bool operator()(const SetView& x, const ScalarView& y) const {
    if (x.size == 1) return span_within(x.starts[0], x.ends[0], y.start, y.end);
    return scan(x.starts, x.ends, x.size, &y.start, &y.end, 1);
  }
  bool operator()(const SetView& x, const SetView& y) const {
    if (x.size == 1 && y.size == 1) {
      return span_within(x.starts[0], x.ends[0], y.starts[0], y.ends[0]);
    }
    return scan(x.starts, x.ends, x.size, y.starts, y.ends, y.size);
  }
};

// Do x and y share any time? Open bounds have no instant rule: an instant
// overlaps nothing, not even itself, and touching spans do not overlap.
template <bool Closed>
struct Overlaps {
  static bool spans_overlap(double a, double b, double c, double d) {
    const double lo = a > c ? a : c;
    const double hi = b < d ? b : d;
    return Closed ? hi >= lo : hi > lo;
  }
  static bool spans(double a, double b, double c, double d) { return spans_overlap(a, b, c, d); }

  // Always advances the span that ends first (y's on a tie), so the pass is
  // linear and symmetric in its operands.
  static bool scan(const double* xs, const double* xe, int nx, const double* ys,
                   const double* ye, int ny) {
    if (nx == 0 || ny == 0) return false;
    int k = 0, i = 0;
    for (;;) {
      if (spans_overlap(xs[k], xe[k], ys[i], ye[i])) return true;
      if (ye[i] > xe[k]) {
        if (++k == nx) return false;
      } else {
        if (++i == ny) return false;
      }
    }
  }

  bool operator()(const ScalarView& x, const ScalarView& y) const {
    return spans_overlap(x.start, x.end, y.start, y.end);
  }
  bool operator()(const ScalarView& x, const SetView& y) const {
    if (y.size == 1) return spans_overlap(x.start, x.end, y.starts[0], y.ends[0]);
    return scan(&x.start, &x.end, 1, y.starts, y.ends, y.size);
  }
  bool operator()(const SetView& x, const ScalarView& y) const {
    if (x.size == 1) return spans_overlap(x.starts[0], x.ends[0], y.start, y.end);
    return scan(x.starts, x.ends, x.size, &y.start, &y.end, 1);
  }
  bool operator()(const SetView& x, const SetView& y) const {
    if (x.size == 1 && y.size == 1) {
      return spans_overlap(x.starts[0], x.ends[0], y.starts[0], y.ends[0]);
    }
    return scan(x.starts, x.ends, x.size, y.starts, y.ends, y.size);
  }
};

// The element loop of every relation: x and y are vector views or Recycled
// elements answering element(i) for i < n.
template <class X, class Y, class Op>
SEXP spanset_relate_impl(const X& x, const Y& y, Op op, R_xlen_t n) {
  SEXP out = protect(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto xe = x.element(i);
    const auto ye = y.element(i);
    res[i] = (xe.is_na || ye.is_na) ? NA_LOGICAL : static_cast<int>(op(xe, ye));
    add_work(work_of(xe) + work_of(ye));
  }
  return out;
}

// Two interval vectors of the same length: the commonest relation and the one
// closest to plain bandwidth. The same answers as the element loop above, but
// without a branch per element, so the loop runs at the speed of reading the
// four columns: bounds and NA are computed for every element and selected.
inline void intvl_bounds(double st, double d, double& lo, double& hi) {
  const double e = st + d;
  const bool neg = d < 0;
  lo = neg ? e : st;
  hi = neg ? st : e;
  // Opposite infinities sum to NaN: the interval covers the whole line.
  const bool whole = std::isnan(e);
  lo = whole ? R_NegInf : lo;
  hi = whole ? R_PosInf : hi;
}

// A fixed trip count and unaliased pointers let the compiler's cheapest
// vectorisation take the full blocks.
template <class Op, R_xlen_t Count>
inline void relate_intvl_block(const double* __restrict xs, const double* __restrict xd,
                               const double* __restrict ys, const double* __restrict yd,
                               int* __restrict res, R_xlen_t count) {
  const R_xlen_t m = Count > 0 ? Count : count;
  for (R_xlen_t i = 0; i < m; ++i) {
    double a, b, c, d;
    intvl_bounds(xs[i], xd[i], a, b);
    intvl_bounds(ys[i], yd[i], c, d);
    const bool na = std::isnan(xs[i]) | std::isnan(xd[i]) | std::isnan(ys[i]) | std::isnan(yd[i]);
    const int v = static_cast<int>(Op::spans(a, b, c, d));
    res[i] = na ? NA_LOGICAL : v;
  }
}

template <class Op>
SEXP spanset_relate_impl(const IntvlVectorView& x, const IntvlVectorView& y, Op, R_xlen_t n) {
  SEXP out = protect(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  constexpr R_xlen_t kBlock = 4096;
  R_xlen_t from = 0;
  for (; from + kBlock <= n; from += kBlock) {
    relate_intvl_block<Op, kBlock>(x.starts + from, x.spans + from, y.starts + from,
                                   y.spans + from, res + from, kBlock);
    add_work(kBlock);
  }
  relate_intvl_block<Op, 0>(x.starts + from, x.spans + from, y.starts + from, y.spans + from,
                            res + from, n - from);
  add_work(static_cast<std::size_t>(n - from));
  return out;
}

// Picks the closed or open test once per call, then the recycling case.
template <template <bool> class Op, class X, class Y>
SEXP relate(const X& x, const Y& y, const StringArg& bounds) {
  const bool closed = bounds.equals("[]");
  const R_xlen_t n = common_length(x, y);
  // Nothing is read for an empty result, not even a length-one operand.
  if (n == 0) return protect(Rf_allocVector(LGLSXP, 0));
  return with_recycling(x, y, n, [closed](const auto& xs, const auto& ys, R_xlen_t m) {
    if (closed) return spanset_relate_impl(xs, ys, Op<true>(), m);
    return spanset_relate_impl(xs, ys, Op<false>(), m);
  });
}

}  // namespace chronoset

#endif
