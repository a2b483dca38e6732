// Element-wise relations between span sets, intervals and points: within and
// overlaps, each closed or open, into a logical vector.
#ifndef CHRONOSET_RELATIONS_H
#define CHRONOSET_RELATIONS_H

#include <Rcpp.h>

#include "chronoset_types.h"
#include "search.h"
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

  static bool scan(const double* xs, const double* xe, int nx, const double* ys,
                   const double* ye, int ny) {
    if (nx == 0 || ny == 0) return false;
    int i = 0;
    const bool search_x = searches(nx, ny), search_y = searches(ny, nx);
    for (int k = 0; k < nx; ++k) {
      const double b = xs[k], c = xe[k];
      if (search_y) {
        i = gallop(ye, i, ny, [b](double v) { return b > v; });
        if (i == ny) return false;
      } else {
        while (b > ye[i]) {
          if (++i == ny) return false;
        }
      }
      if (!span_within(b, c, ys[i], ye[i])) return false;
      // The spans of x after this one that end before y's span does start
      // no earlier than this one ends, so they lie within it too and the
      // walk would pass each. Under open bounds none of them is an instant
      // on y's ends: this span, within y, is not one on y's start, so
      // whatever follows starts after y's start.
      if (search_x) {
        k = gallop(xe, k + 1, nx, [d = ye[i]](double v) { return v < d; }) - 1;
      }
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

  // Always advances the span that ends first (y's on a tie), so the pass is
  // linear and symmetric in its operands.
  static bool scan(const double* xs, const double* xe, int nx, const double* ys,
                   const double* ye, int ny) {
    if (nx == 0 || ny == 0) return false;
    int k = 0, i = 0;
    // A span ending before the other side's current span starts overlaps
    // nothing from there on, and the walk would step past it.
    const bool search_x = searches(nx, ny), search_y = searches(ny, nx);
    for (;;) {
      if (search_x) {
        k = gallop(xe, k, nx, [b = ys[i]](double v) { return v < b; });
        if (k == nx) return false;
      }
      if (search_y) {
        i = gallop(ye, i, ny, [b = xs[k]](double v) { return v < b; });
        if (i == ny) return false;
      }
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
    add_work(pair_work(xe, ye));
  }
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
