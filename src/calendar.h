// Calendars: windows that recur on local wall-clock times, and span sets cut
// at the boundaries of local calendar periods. Both read a zone's offsets
// from a table built once per call, so the hot loops make no zone lookups.
#ifndef CHRONOSET_CALENDAR_H
#define CHRONOSET_CALENDAR_H

#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chronoset_types.h"
#include "entry.h"

namespace chronoset {

constexpr double kDay = 86400;

// Days since 1970-01-01 of 0001-01-01 and of 9999-12-31: the calendar
// arithmetic and the zone database are exact between them, and no schedule
// or record of real time lies outside.
constexpr double kFirstDay = -719162;
constexpr double kLastDay = 2932896;

// ISO weekday (1 = Monday) of a day counted from 1970-01-01, a Thursday.
inline int iso_weekday(double day) {
  const double r = std::fmod(day + 3, 7.0);
  return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

// What a local time that the clocks skip, or show twice, becomes.
enum class Nonexistent { roll_forward, roll_backward, na, error };
enum class Ambiguous { earliest, latest, na, error };

enum class Resolved { ok, nonexistent, ambiguous };

// The policies from their argument strings, as the verbs spell them.
Nonexistent nonexistent_of(const StringArg& x);
Ambiguous ambiguous_of(const StringArg& x);

// A zone's UTC offsets as stretches of constant offset, in UTC seconds and in
// local seconds (UTC + offset). Local ends increase with k for every real
// zone: a stretch lasts far longer than any change of offset. The table
// itself lives in the call's scratch, so the object holds only pointers and
// may sit on the stack of a guarded body.
class ZoneTable {
 public:
  const double* begin;
  const double* end;
  const double* offset;
  const double* local_begin;
  const double* local_end;
  int n;
  Nonexistent nonexistent;
  Ambiguous ambiguous;

  ZoneTable(const std::string& name, const char* arg, double lo, double hi, Nonexistent ne,
            Ambiguous amb);

  // The first stretch whose local end lies after L.
  int seek_local(double L) const {
    const int k = static_cast<int>(std::upper_bound(local_end, local_end + n, L) - local_end);
    return k < n ? k : n - 1;
  }

  // The stretch that holds UTC second t.
  int seek_sys(double t) const {
    const int k = static_cast<int>(std::upper_bound(begin, begin + n, t) - begin) - 1;
    return k < 0 ? 0 : k;
  }

  // UTC seconds of local time L. `k` is the caller's cursor into the table:
  // callers walk forward in time, so it rarely moves, and a jump elsewhere
  // costs one binary search.
  Resolved to_sys(double L, int& k, double& out) const {
    if (L >= local_end[k] || (k > 0 && L < local_end[k - 1])) k = seek_local(L);
    if (L < local_begin[k]) {
      // In the gap the clocks skip before stretch k starts.
      switch (nonexistent) {
        case Nonexistent::roll_forward: out = begin[k]; return Resolved::ok;
        case Nonexistent::roll_backward: out = begin[k] - 1; return Resolved::ok;
        default: return Resolved::nonexistent;
      }
    }
    if (k + 1 < n && L >= local_begin[k + 1]) {
      // Shown twice: once before the clocks go back, once after.
      switch (ambiguous) {
        case Ambiguous::earliest: out = L - offset[k]; return Resolved::ok;
        case Ambiguous::latest: out = L - offset[k + 1]; return Resolved::ok;
        default: return Resolved::ambiguous;
      }
    }
    out = L - offset[k];
    return Resolved::ok;
  }

  // Whether local time L maps to UTC by its stretch's offset alone, neither
  // skipped nor shown twice, moving the cursor k to that stretch. If so,
  // `until` is the local time at which that stops holding: every L' in
  // [L, until) is offset[k] ahead of UTC, whatever the rules.
  bool linear_at(double L, int& k, double& until) const {
    if (L >= local_end[k] || (k > 0 && L < local_end[k - 1])) k = seek_local(L);
    if (L < local_begin[k]) return false;
    until = k + 1 < n ? std::min(local_end[k], local_begin[k + 1]) : local_end[k];
    return L < until;
  }

  // Local seconds of UTC second t.
  double to_local(double t, int& k) const {
    if (t < begin[k] || t >= end[k]) k = seek_sys(t);
    return t + offset[k];
  }
};

// ---- calendar periods, in local seconds -------------------------------------
//
// floor(L): the local start of the period that holds local time L;
// next(B): the local start of the period after the one starting at B.

// Periods shorter than a day start at every moment the clocks show a
// boundary, each time they show it: the hour the clocks repeat when they go
// back is two periods, as it is two hours. So they are walked in UTC, by
// floor_sys() and next_sys(), rather than through one UTC time per local
// boundary as longer periods are. A boundary the clocks skip still begins the
// period when they resume.
struct SubDayPeriods {
  static constexpr bool kEachOccurrence = true;
  double step;  // divides each frame from its start; the last may be short
  // The clock unit whose start every count of steps restarts from: a local
  // minute, hour or day (which all divide the day, so no frame spans two).
  double frame = kDay;
  double floor(double L) const {
    const double f = std::floor(L / frame) * frame;
    return f + std::floor((L - f) / step) * step;
  }
  double next(double B) const {
    const double f = std::floor(B / frame) * frame;
    const double r = B - f + step;
    return r >= frame ? f + frame : f + r;
  }

  // The latest boundary at or before UTC second t; k is the caller's cursor.
  double floor_sys(const ZoneTable& z, double t, int& k) const {
    if (t < z.begin[k] || t >= z.end[k]) k = z.seek_sys(t);
    int s = k;
    double L = t + z.offset[s];
    for (;;) {
      const double B = floor(L);
      if (B >= z.local_begin[s] || s == 0) return B - z.offset[s];
      // A boundary in the gap the clocks skipped begins when they resume.
      if (B >= z.local_end[s - 1]) return z.begin[s];
      // Otherwise the last boundary shown before this stretch began.
      --s;
      L = std::nextafter(z.local_end[s], R_NegInf);
    }
  }

  // The earliest boundary after UTC second P.
  double next_sys(const ZoneTable& z, double P, int& k) const {
    if (P < z.begin[k] || P >= z.end[k]) k = z.seek_sys(P);
    int s = k;
    double Bn = next(floor(P + z.offset[s]));
    while (Bn >= z.local_end[s] && s + 1 < z.n) {
      const double resume = z.local_begin[s + 1];
      ++s;
      // Skipped boundaries begin the period when the clocks resume; when
      // they go back, the first boundary shown again comes next.
      if (resume > z.local_end[s - 1]) {
        if (Bn <= resume) return z.begin[s];
      } else {
        Bn = floor(resume) == resume ? resume : next(floor(resume));
      }
    }
    return Bn - z.offset[s];
  }
};

struct DayPeriods {
  static constexpr bool kEachOccurrence = false;
  double floor(double L) const { return std::floor(L / kDay) * kDay; }
  double next(double B) const { return B + kDay; }
};

struct WeekPeriods {
  static constexpr bool kEachOccurrence = false;
  int week_start;  // ISO weekday on which weeks begin
  double floor(double L) const {
    const double d = std::floor(L / kDay);
    const int back = (iso_weekday(d) - week_start + 7) % 7;
    return (d - back) * kDay;
  }
  double next(double B) const { return B + 7 * kDay; }
};

// Months, quarters (3) and years (12), aligned on January.
struct MonthPeriods {
  static constexpr bool kEachOccurrence = false;
  int step;
  double floor(double L) const;
  double next(double B) const;
};

// The period [P, Pn) that holds UTC second s, and its local start B (for
// periods walked in UTC, B is P itself): the period its local time names,
// moved to the one whose boundaries, as the zone table resolves them,
// bracket s. kl and ks are the caller's cursors into the table.
template <class Periods>
void period_holding(const ZoneTable& zone, const Periods& periods, double s, int& kl, int& ks,
                    double& B, double& P, double& Pn) {
  if constexpr (Periods::kEachOccurrence) {
    B = periods.floor_sys(zone, s, kl);
    P = B;
    Pn = periods.next_sys(zone, B, ks);
  } else {
    auto sys = [&](double L) {
      double out = 0;
      zone.to_sys(L, ks, out);
      return out;
    };
    B = periods.floor(zone.to_local(s, kl));
    P = sys(B);
    while (P > s) {
      B = periods.floor(B - 1);
      P = sys(B);
    }
    Pn = sys(periods.next(B));
    while (Pn <= s) {
      B = periods.next(B);
      P = Pn;
      Pn = sys(periods.next(B));
    }
  }
}

[[noreturn]] void stop_period_infinite(R_xlen_t i, double value);
[[noreturn]] void stop_period_out_of_range(R_xlen_t i, double value);

class SpansetVectorView;

// The finite times of x's elements from first to last, within the years the
// calendar covers; (0, 0) when there are none. Zone tables are built for it.
void finite_range(const SpansetVectorView& x, double& lo, double& hi);

}  // namespace chronoset

#endif
