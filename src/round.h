// Rounding: each span's ends moved to the boundaries of local calendar
// periods, by the periods and zone table of the calendar family.
#ifndef CHRONOSET_ROUND_H
#define CHRONOSET_ROUND_H

#include <Rcpp.h>

#include <cmath>
#include <string>

#include "buffer.h"
#include "calendar.h"
#include "entry.h"
#include "setops.h"
#include "views.h"

namespace chronoset {

// The boundaries around UTC seconds, with the period found last kept: the
// two ends of a span, and the spans of sorted data, mostly fall in the same
// period or the next, which spares the zone arithmetic.
template <class Periods>
class Boundaries {
 public:
  Boundaries(const ZoneTable& zone, const Periods& periods) : zone_(zone), periods_(periods) {}

  double floor(double t) {
    locate(t);
    return P_;
  }
  // A time on a boundary stays there: rounding up only moves what lies
  // inside a period.
  double ceiling(double t) {
    locate(t);
    return t == P_ ? t : Pn_;
  }
  // Halfway goes up, as lubridate's round_date() does.
  double nearest(double t) {
    locate(t);
    return Pn_ - t <= t - P_ ? Pn_ : P_;
  }

 private:
  const ZoneTable& zone_;
  const Periods& periods_;
  int kl_ = 0, ks_ = 0;
  double B_ = 0, P_ = R_PosInf, Pn_ = R_NegInf;

  void locate(double t) {
    if (t >= P_ && t < Pn_) return;
    period_holding(zone_, periods_, t, kl_, ks_, B_, P_, Pn_);
  }
};

// Where each end goes. An infinite end has no period and stays.
struct RoundOut {
  template <class Bd>
  double start(Bd& b, double t) const { return b.floor(t); }
  template <class Bd>
  double end(Bd& b, double t) const { return b.ceiling(t); }
};

struct RoundIn {
  template <class Bd>
  double start(Bd& b, double t) const { return b.ceiling(t); }
  template <class Bd>
  double end(Bd& b, double t) const { return b.floor(t); }
};

struct RoundNearest {
  template <class Bd>
  double start(Bd& b, double t) const { return b.nearest(t); }
  template <class Bd>
  double end(Bd& b, double t) const { return b.nearest(t); }
};

// Each piece of an element (touching spans read as one) rounded end by end.
// Rounding never moves one time past a later one, so the rounded pieces
// still come in order of start and those that come to meet are joined as
// they are written; one that ends before it starts is gone.
template <class Periods, class Direction>
SEXP round_impl(const SpansetVectorView& x, const ZoneTable& zone, const Periods& periods,
                Direction dir) {
  const R_xlen_t n = x.length();
  SpansetBuffer out(n, 8);
  // Starts and ends each keep their own last period: sorted spans' starts
  // mostly share one, and so do their ends, while a start and its end lie
  // apart.
  Boundaries<Periods> at_start(zone, periods), at_end(zone, periods);
  const double lo = kFirstDay * kDay, hi = (kLastDay + 1) * kDay;
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = x.element(i);
    if (e.is_na) {
      out.add_na_element();
      add_work(1);
      continue;
    }
    for (Pieces q(e); q.next();) {
      double s = q.start, en = q.end;
      if (std::isfinite(s)) {
        if (s < lo || s >= hi) stop_period_out_of_range(i, s);
        s = dir.start(at_start, s);
      }
      if (std::isfinite(en)) {
        if (en < lo || en >= hi) stop_period_out_of_range(i, en);
        en = dir.end(at_end, en);
      }
      if (s > en) continue;
      out.join_span(s, en);
    }
    out.finish_element();
    add_work(work_of(e));
  }
  return out.get_results();
}

}  // namespace chronoset

#endif
