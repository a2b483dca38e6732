// Distances between span sets, element-wise, and nearest-neighbour joins
// between two whole vectors (which haystack elements lie closest to each
// needle, before it, after it or on either side).
//
// The distance of two elements is the shortest gap between the time one
// covers and the time the other covers: 0 when they share a moment (touching
// included), otherwise the gap between their nearest spans.
#ifndef CHRONOSET_NEAREST_H
#define CHRONOSET_NEAREST_H

#include <Rcpp.h>

#include "chronoset_types.h"
#include "entry.h"
#include "search.h"
#include "views.h"

namespace chronoset {

// The gap between the closed spans [a, b] and [c, d], 0 if they meet. Written
// as "largest start minus smallest end" only where that is positive, so that
// two spans at the same infinity meet rather than giving Inf - Inf.
inline double span_gap(double a, double b, double c, double d) {
  const double lo = a > c ? a : c;
  const double hi = b < d ? b : d;
  return lo > hi ? lo - hi : 0.0;
}

struct Distance {
  // Advances the span that ends first (y's on a tie), as the overlap scan
  // does: the closest pair of spans are neighbours in the merged order of
  // both elements, and this walk passes every such pair, so it is linear.
  static double scan(const double* xs, const double* xe, int nx, const double* ys,
                     const double* ye, int ny) {
    if (nx == 0 || ny == 0) return NA_REAL;
    double best = R_PosInf;
    int k = 0, i = 0;
    // Of the spans the walk would step past because they end before the
    // other side's current span starts, only the last is a candidate: it
    // lies nearest, the others' gaps are larger. The search jumps to it.
    const bool search_x = searches(nx, ny), search_y = searches(ny, nx);
    for (;;) {
      if (search_x) {
        const int to = gallop(xe, k, nx, [b = ys[i]](double v) { return v < b; });
        if (to > k + 1) k = to - 1;
      }
      if (search_y) {
        const int to = gallop(ye, i, ny, [b = xs[k]](double v) { return v < b; });
        if (to > i + 1) i = to - 1;
      }
      const double g = span_gap(xs[k], xe[k], ys[i], ye[i]);
      if (g < best) {
        if (g == 0) return 0.0;
        best = g;
      }
      if (ye[i] > xe[k]) {
        if (++k == nx) return best;
      } else {
        if (++i == ny) return best;
      }
    }
  }

  double operator()(const ScalarView& x, const ScalarView& y) const {
    return span_gap(x.start, x.end, y.start, y.end);
  }
  double operator()(const ScalarView& x, const SetView& y) const {
    return scan(&x.start, &x.end, 1, y.starts, y.ends, y.size);
  }
  double operator()(const SetView& x, const ScalarView& y) const {
    return scan(x.starts, x.ends, x.size, &y.start, &y.end, 1);
  }
  double operator()(const SetView& x, const SetView& y) const {
    if (x.size == 1 && y.size == 1) return span_gap(x.starts[0], x.ends[0], y.starts[0], y.ends[0]);
    return scan(x.starts, x.ends, x.size, y.starts, y.ends, y.size);
  }
};

template <class X, class Y>
SEXP distance_impl(const X& x, const Y& y, R_xlen_t n) {
  SEXP out = protect(Rf_allocVector(REALSXP, n));
  double* res = REAL(out);
  const Distance op;
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto xe = x.element(i);
    const auto ye = y.element(i);
    res[i] = (xe.is_na || ye.is_na) ? NA_REAL : op(xe, ye);
    add_work(pair_work(xe, ye));
  }
  return out;
}

template <class X, class Y>
SEXP distance(const X& x, const Y& y) {
  const R_xlen_t n = common_length(x, y);
  if (n == 0) return protect(Rf_allocVector(REALSXP, 0));
  return with_recycling(x, y, n, [](const auto& xs, const auto& ys, R_xlen_t m) {
    return distance_impl(xs, ys, m);
  });
}

}  // namespace chronoset

#endif
