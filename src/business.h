// Business time: moving points along a span set by a length of time that
// counts only inside it, and measuring the time of a span set between two
// points.
//
// Both read a span set as a clock that runs inside its spans and stands
// still between them. Element `within` gets the reading of that clock at
// every opening and closing, a prefix sum of span lengths built once per
// element (once per call when one schedule serves every point), and each
// point is then placed on it by binary search, so a point costs the log of
// the schedule's length however far it moves.
#ifndef CHRONOSET_BUSINESS_H
#define CHRONOSET_BUSINESS_H

#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chronoset_types.h"
#include "entry.h"
#include "search.h"
#include "views.h"

namespace chronoset {

// The clock of one span-set element. In span j it reads t + base[j]; at the
// opening of span j it reads open[j], at its closing close[j], and between
// spans it keeps the reading of the last closing (which is also the reading
// of the next opening). The clock reads 0 at the first span's start, or at
// its end when it starts at -Inf, so such an element reads -Inf there and
// every other reading is finite unless the last span runs to Inf.
//
// An instant holds no time, at -Inf and Inf as anywhere else: it opens and
// closes at the reading it finds. There t + base cannot give that reading
// (an infinite t stays infinite whatever base is), so readings at a point
// on or past a closing are taken from close[] (reading_inside()), never
// computed.
class WorkClock {
 public:
  const double* s = nullptr;
  const double* e = nullptr;
  const double* open = nullptr;
  const double* close = nullptr;
  const double* base = nullptr;
  int k = 0;

  WorkClock() : open_(scratch<double>()), close_(scratch<double>()), base_(scratch<double>()) {}

  void set(const SetView& w) {
    s = w.starts;
    e = w.ends;
    k = w.size;
    if (static_cast<int>(base_.size()) < k) {
      open_.resize(k);
      close_.resize(k);
      base_.resize(k);
    }
    double* o = open_.data();
    double* c = close_.data();
    double* b = base_.data();
    double reading = 0;
    for (int j = 0; j < k; ++j) {
      if (s[j] == e[j] && !std::isfinite(s[j])) {
        // An instant at -Inf (only ever the first span) or at Inf (only
        // ever the last).
        b[j] = 0;
        o[j] = c[j] = reading;
        continue;
      }
      if (s[j] == R_NegInf) {
        // Only the first span may start at -Inf; where it also ends at Inf
        // the clock is plain time.
        b[j] = std::isfinite(e[j]) ? -e[j] : 0;
        o[j] = R_NegInf;
      } else {
        b[j] = reading - s[j];
        o[j] = reading;
      }
      c[j] = e[j] + b[j];
      reading = c[j];
    }
    open = o;
    close = c;
    base = b;
    add_work(static_cast<std::size_t>(k));
  }

  // The first span that ends at or after t (closed) or after t (open), or k.
  // Where a point falls says nothing of where the next one does, so this
  // bisects the whole list, without branches on the compares.
  template <bool Closed>
  int span_from(double t) const {
    if constexpr (Closed) {
      return gallop(e, 0, k, [t](double v) { return v < t; });
    } else {
      return gallop(e, 0, k, [t](double v) { return v <= t; });
    }
  }

  // The reading at t in span j (s[j] <= t <= e[j]).
  double reading_inside(double t, int j) const { return t >= e[j] ? close[j] : t + base[j]; }

  // The reading at t, given j = span_from<true>(t).
  double reading_at(double t, int j) const {
    if (j == k) return close[k - 1];
    if (t < s[j]) return open[j];
    return reading_inside(t, j);
  }

  // Where the clock reads c, in span j; inside its span even when rounding
  // says a hair outside.
  double instant(double c, int j) const {
    const double t = c - base[j];
    return t < s[j] ? s[j] : (t > e[j] ? e[j] : t);
  }

  // The instant `by` of the clock's time after (before, if negative) t: NA
  // when the spans run out first. From a point outside every span the
  // clock starts at the next opening (going forward) or at the last
  // closing (going back). A span's end is reached rather than skipped, and
  // going back, so is its start.
  template <bool Closed>
  double advance(double t, double by) const {
    if (k == 0) return NA_REAL;
    const int j = span_from<Closed>(t);
    const bool inside = j < k && (Closed ? s[j] <= t : s[j] < t);
    if (by >= 0) {
      double c;
      if (inside) {
        if (by == 0) return t;
        c = reading_inside(t, j);
      } else {
        if (j == k) return NA_REAL;
        if (by == 0) return next_opening<Closed>(j);
        c = open[j];
      }
      c += by;
      // The first span that closes at or after c; searched onward from j,
      // since most moves end a few spans on.
      const int m = gallop(close, j, k, [c](double v) { return v < c; });
      if (m == k) return NA_REAL;
      return instant(c, m);
    }
    const int from = inside ? j : j - 1;
    if (from < 0) return NA_REAL;
    const double c = (inside ? reading_inside(t, j) : close[from]) + by;
    // The last span that opens at or before c, searched back from `from`.
    const int m = gallop_back(open, from, c);
    if (m < 0) return NA_REAL;
    return instant(c, m);
  }

  // The start of the first span from j on that holds time, or NA. Closed,
  // that is span j: an instant is a point of the schedule like any other.
  // Open, an instant holds no open time, so it is no opening either: else a
  // move by 0 from before it would stop there, and one from there would
  // not. The spans that hold time are those whose clock closes past the
  // reading at j (instants open and close at one reading), which a search
  // finds however many instants come first.
  template <bool Closed>
  double next_opening(int j) const {
    if constexpr (Closed) {
      return s[j];
    } else {
      if (s[j] < e[j]) return s[j];
      const double c = open[j];
      const int m = gallop(close, j, k, [c](double v) { return v <= c; });
      return m == k ? NA_REAL : s[m];
    }
  }

  // The last index m <= from with a[m] <= c, or -1: steps back 1, 2, 4, ...
  // spans until one opens at or before c, then bisects the last step, so a
  // move back over d spans costs about 2 log2(d) compares.
  static int gallop_back(const double* a, int from, double c) {
    if (a[from] <= c) return from;
    int hi = from;  // a[hi] > c
    int step = 1;
    int lo = hi - step;
    while (lo >= 0 && a[lo] > c) {
      hi = lo;
      step = step < (1 << 29) ? step * 2 : step;
      lo = hi - step;
    }
    if (lo < 0) {
      if (a[0] > c) return -1;
      lo = 0;
    }
    // a[lo] <= c < a[hi]: the place is in [lo, hi).
    int len = hi - lo;
    while (len > 1) {
      const int half = len / 2;
      lo += a[lo + half] <= c ? half : 0;
      len -= half;
    }
    return lo;
  }

  // The clock's time from `from` to `to`, negative when `to` comes first.
  // `to` is most often soon after `from`, so its span is searched onward
  // from that of `from`, at the cost of the log of the spans between them.
  double elapsed(double from, double to) const {
    if (k == 0 || from == to) return 0;
    const int j = span_from<true>(from);
    const int jt = to > from ? gallop(e, j, k, [to](double v) { return v < to; })
                             : gallop(e, 0, j < k ? j + 1 : k, [to](double v) { return v < to; });
    return reading_at(to, jt) - reading_at(from, j);
  }

 private:
  std::vector<double>& open_;
  std::vector<double>& close_;
  std::vector<double>& base_;
};

// A numeric argument of one value per element, or one for all: its values
// and a stride of 0 or 1, so loops read every length alike.
struct Strided {
  const double* v;
  R_xlen_t stride;
  double operator[](R_xlen_t i) const { return v[i * stride]; }
};

[[noreturn]] void stop_duration_not_finite(R_xlen_t i, double value);

}  // namespace chronoset

#endif
