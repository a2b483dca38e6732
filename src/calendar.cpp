#include "calendar.h"

#include <tzdb/date.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "buffer.h"
#include "chronoset_types.h"
#include "tzone.h"
#include "views.h"

namespace chronoset {

ZoneTable::ZoneTable(const std::string& name, const char* arg, double lo, double hi, Nonexistent ne,
                     Ambiguous amb)
    : nonexistent(ne), ambiguous(amb) {
  std::vector<double>& b = scratch<double>();
  std::vector<double>& e = scratch<double>();
  std::vector<double>& o = scratch<double>();
  if (!zone_segments(name, lo, hi, b, e, o)) {
    stop("`%s` is \"%s\", which is not a known time zone name.", arg, name.c_str());
  }
  std::vector<double>& lb = scratch<double>();
  std::vector<double>& le = scratch<double>();
  n = static_cast<int>(b.size());
  lb.resize(n);
  le.resize(n);
  for (int k = 0; k < n; ++k) {
    lb[k] = b[k] + o[k];
    le[k] = e[k] + o[k];
  }
  begin = b.data();
  end = e.data();
  offset = o.data();
  local_begin = lb.data();
  local_end = le.data();
}

Nonexistent nonexistent_of(const StringArg& x) {
  if (x.equals("roll-forward")) return Nonexistent::roll_forward;
  if (x.equals("roll-backward")) return Nonexistent::roll_backward;
  if (x.equals("NA")) return Nonexistent::na;
  if (x.equals("error")) return Nonexistent::error;
  stop("`nonexistent` must be one of \"roll-forward\", \"roll-backward\", \"NA\" or \"error\".");
}

Ambiguous ambiguous_of(const StringArg& x) {
  if (x.equals("earliest")) return Ambiguous::earliest;
  if (x.equals("latest")) return Ambiguous::latest;
  if (x.equals("NA")) return Ambiguous::na;
  if (x.equals("error")) return Ambiguous::error;
  stop("`ambiguous` must be one of \"earliest\", \"latest\", \"NA\" or \"error\".");
}

namespace {

// Civil dates through the date library, on whole days since 1970-01-01.
date::year_month_day civil(double day) {
  return date::year_month_day(date::sys_days(date::days(static_cast<int>(day))));
}

double days_of(int year, int month) {
  const date::sys_days d(date::year(year) / date::month(static_cast<unsigned>(month)) / 1);
  return static_cast<double>(d.time_since_epoch().count());
}

long floor_div(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

double MonthPeriods::floor(double L) const {
  const date::year_month_day ymd = civil(std::floor(L / kDay));
  long m = static_cast<long>(static_cast<int>(ymd.year())) * 12 +
           static_cast<long>(static_cast<unsigned>(ymd.month())) - 1;
  m = floor_div(m, step) * step;
  const long y = floor_div(m, 12);
  return days_of(static_cast<int>(y), static_cast<int>(m - y * 12 + 1)) * kDay;
}

double MonthPeriods::next(double B) const {
  const date::year_month_day ymd = civil(std::floor(B / kDay));
  const long m = static_cast<long>(static_cast<int>(ymd.year())) * 12 +
                 static_cast<long>(static_cast<unsigned>(ymd.month())) - 1 + step;
  const long y = floor_div(m, 12);
  return days_of(static_cast<int>(y), static_cast<int>(m - y * 12 + 1)) * kDay;
}

void stop_period_infinite(R_xlen_t i, double value) {
  stop("`x[%lld]` reaches %s, which no calendar period holds. Intersect `x` with a finite "
       "window first, e.g. `span_intersect(x, spanset(from, to))`.",
       static_cast<long long>(i) + 1, value > 0 ? "Inf" : "-Inf");
}

void stop_period_out_of_range(R_xlen_t i, double value) {
  stop("`x[%lld]` reaches %.0f seconds, outside the years 1 to 9999 that calendar periods cover.",
       static_cast<long long>(i) + 1, value);
}

// The finite times of x from first to last, found in one pass; (0, 0) when
// there are none. An element's first finite time is its first start or,
// where that is -Inf, the end of its first span; likewise at the other end.
void finite_range(const SpansetVectorView& x, double& lo, double& hi) {
  lo = R_PosInf;
  hi = R_NegInf;
  for (R_xlen_t i = 0; i < x.length(); ++i) {
    const SetView e = x.element(i);
    add_work(1);
    if (e.is_na || e.size == 0) continue;
    const double a = std::isfinite(e.starts[0]) ? e.starts[0] : e.ends[0];
    const double b = std::isfinite(e.ends[e.size - 1]) ? e.ends[e.size - 1] : e.starts[e.size - 1];
    if (std::isfinite(a) && a < lo) lo = a;
    if (std::isfinite(b) && b > hi) hi = b;
  }
  if (lo > hi) lo = hi = 0;
  lo = std::max(lo, kFirstDay * kDay);
  hi = std::min(hi, (kLastDay + 1) * kDay);
}

namespace {

// ---- times of day ----------------------------------------------------------------

[[noreturn]] void stop_time_of_day(const char* arg, R_xlen_t i, const char* got) {
  stop("`%s[%lld]` is %s, not a time of day from \"00:00\" to \"24:00\" (\"HH:MM\", "
       "\"HH:MM:SS\" or seconds after midnight).",
       arg, static_cast<long long>(i) + 1, got);
}

// "H:MM", "HH:MM" or "HH:MM:SS" as seconds, or -1.
double parse_time_of_day(const char* s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  int h = 0, p = 0;
  if (!digit(s[p])) return -1;
  h = s[p++] - '0';
  if (digit(s[p])) h = h * 10 + (s[p++] - '0');
  if (s[p++] != ':' || !digit(s[p]) || !digit(s[p + 1])) return -1;
  const int m = (s[p] - '0') * 10 + (s[p + 1] - '0');
  p += 2;
  int sec = 0;
  if (s[p] == ':') {
    if (!digit(s[p + 1]) || !digit(s[p + 2])) return -1;
    sec = (s[p + 1] - '0') * 10 + (s[p + 2] - '0');
    p += 3;
  }
  if (s[p] != '\0' || m > 59 || sec > 59) return -1;
  const double v = h * 3600.0 + m * 60.0 + sec;
  return v > kDay ? -1 : v;
}

// ---- weekdays ----------------------------------------------------------------------

// A set of ISO weekdays as bits 0 (Monday) to 6; kNaMask for a missing set.
constexpr unsigned char kNaMask = 0x80;

[[noreturn]] void stop_weekday(const std::string& where, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", value);
  stop("`%s` is %s, not an ISO weekday from 1 (Monday) to 7 (Sunday).", where.c_str(), buf);
}

unsigned char weekday_mask(SEXP v, const std::string& arg) {
  if (TYPEOF(v) == LGLSXP) {
    // A bare NA is a missing set of weekdays; TRUE or FALSE name no day.
    const R_xlen_t m = XLENGTH(v);
    for (R_xlen_t j = 0; j < m; ++j) {
      if (LOGICAL_RO(v)[j] != NA_LOGICAL) stop("`%s` must hold weekday numbers, not logical values.", arg.c_str());
    }
    return m > 0 ? kNaMask : 0;
  }
  if (TYPEOF(v) != INTSXP && TYPEOF(v) != REALSXP) {
    stop("`%s` must hold weekday numbers from 1 to 7, not a %s vector.", arg.c_str(),
         Rf_type2char(TYPEOF(v)));
  }
  unsigned char mask = 0;
  const R_xlen_t m = XLENGTH(v);
  for (R_xlen_t j = 0; j < m; ++j) {
    double d;
    if (TYPEOF(v) == INTSXP) {
      const int x = INTEGER_RO(v)[j];
      d = x == NA_INTEGER ? NA_REAL : x;
    } else {
      d = REAL_RO(v)[j];
    }
    if (std::isnan(d)) {
      mask |= kNaMask;
      continue;
    }
    if (!(d >= 1 && d <= 7 && d == std::floor(d))) {
      stop_weekday(arg + "[" + std::to_string(static_cast<long long>(j) + 1) + "]", d);
    }
    mask |= static_cast<unsigned char>(1u << (static_cast<int>(d) - 1));
  }
  return mask;
}

// ---- recurring windows ------------------------------------------------------------

std::string format_local(double L) {
  const double day = std::floor(L / kDay);
  const date::year_month_day ymd = civil(day);
  const double s = L - day * kDay;
  const int h = static_cast<int>(s / 3600), m = static_cast<int>((s - h * 3600) / 60);
  const int sec = static_cast<int>(s - h * 3600 - m * 60);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), h, m, sec);
  return buf;
}

[[noreturn]] void stop_unresolved(Resolved r, bool is_from, R_xlen_t i, double L,
                                  const std::string& zone) {
  const std::string when = format_local(L);
  if (r == Resolved::nonexistent) {
    stop("The window of row %lld %s at %s, a local time that does not exist in \"%s\" (the "
         "clocks skip it). Choose another `nonexistent`, such as \"roll-forward\".",
         static_cast<long long>(i) + 1, is_from ? "starts" : "ends", when.c_str(), zone.c_str());
  }
  stop("The window of row %lld %s at %s, a local time that occurs twice in \"%s\" (the clocks "
       "go back). Choose another `ambiguous`, such as \"earliest\".",
       static_cast<long long>(i) + 1, is_from ? "starts" : "ends", when.c_str(), zone.c_str());
}

// A recycled argument: its values and a stride of 0 (size 1) or 1 (size n),
// so the row loop reads every argument the same way.
struct Column {
  const double* v;
  R_xlen_t stride;
  double operator[](R_xlen_t i) const { return v[i * stride]; }
};

Column column(const Doubles& x, const char* arg, R_xlen_t n) {
  const R_xlen_t m = x.size();
  if (m != 1 && m != n) {
    stop("`%s` has size %lld, but the rows number %lld.", arg, static_cast<long long>(m),
         static_cast<long long>(n));
  }
  return Column{x.data(), m == 1 ? 0 : 1};
}

void check_dates(const Column& c, const char* arg, R_xlen_t n, double& lo, double& hi) {
  const R_xlen_t m = c.stride ? n : (n > 0 ? 1 : 0);
  for (R_xlen_t i = 0; i < m; ++i) {
    const double d = c.v[i];
    if (std::isnan(d)) continue;
    if (!(d >= kFirstDay && d < kLastDay + 1)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", d);
      stop("`%s[%lld]` is %s days after 1970-01-01, outside the years 1 to 9999.", arg,
           static_cast<long long>(i) + 1, buf);
    }
    if (d < lo) lo = d;
    if (d > hi) hi = d;
  }
}

// How a set of weekdays is walked: from a day of ISO weekday w, the next
// day in the set is `step[w - 1]` days on, of weekday `next[w - 1]`; the
// first day at or after one of weekday w is `ahead[w - 1]` days on; the days
// of the set in the week that starts on a day of weekday w lie
// `week[w - 1][0 .. per_week - 1]` days after it. Tables instead of a test
// per day keep the loop free of branches the weekday pattern would
// mispredict.
struct WeekdayWalk {
  unsigned char step[7];
  unsigned char next[7];
  unsigned char ahead[7];
  unsigned char week[7][7];
  int per_week;
  explicit WeekdayWalk(unsigned mask) : per_week(0) {
    auto in = [&](int w, int a) { return (mask & (1u << ((w + a) % 7))) != 0; };
    for (int a = 0; a < 7; ++a) per_week += in(0, a);
    for (int w = 0; w < 7; ++w) {
      for (int a = 0, c = 0; a < 7; ++a) {
        if (in(w, a)) week[w][c++] = static_cast<unsigned char>(a);
      }
      int a = 0;
      while (a < 7 && !in(w, a)) ++a;
      int b = 1;
      while (b < 7 && !in(w, b)) ++b;
      ahead[w] = static_cast<unsigned char>(a);
      step[w] = static_cast<unsigned char>(b);
      next[w] = static_cast<unsigned char>((w + b) % 7 + 1);
    }
  }

  // Days from `first` to `last` in the set: whole weeks, then the rest.
  int count(double first, double last) const {
    const long long days = static_cast<long long>(last - first) + 1;
    const int rest = static_cast<int>(days % 7);
    const unsigned char* w = week[iso_weekday(first + static_cast<double>(days - rest)) - 1];
    int c = 0;
    while (c < per_week && w[c] < rest) ++c;
    return static_cast<int>(days / 7 * per_week) + c;  // years 1 to 9999 fit
  }
};

// The local days on which no window begins, per row: sorted and without
// repeats, so a row walks them with one cursor beside its days.
struct Holidays {
  std::vector<double>& days;
  std::vector<R_xlen_t>& first;  // row r's days are days[first[r] .. first[r + 1])
  std::vector<unsigned char>& missing;
  R_xlen_t stride = 0;           // 0: one list for every row
  Holidays() : days(scratch<double>()), first(scratch<R_xlen_t>()), missing(scratch<unsigned char>()) {
    first.push_back(0);
  }

  // Appends one row's days, as dates (days since 1970-01-01) of any part
  // of the day. `row` is its position in a list `except`, or -1 for one
  // vector of every row: the argument's name is only spelt out for an error.
  void add_row(SEXP v, R_xlen_t row) {
    const auto arg = [row]() {
      return row < 0 ? std::string("except") : "except[[" + std::to_string(static_cast<long long>(row) + 1) + "]]";
    };
    bool na = false;
    const std::size_t from = days.size();
    if (TYPEOF(v) == LGLSXP) {
      // A bare NA is a missing date; TRUE or FALSE name no day.
      const R_xlen_t m = XLENGTH(v);
      const int* x = LOGICAL_RO(v);
      for (R_xlen_t j = 0; j < m; ++j) {
        if (x[j] != NA_LOGICAL) stop("`%s` must hold dates, not logical values.", arg().c_str());
      }
      na = m > 0;
    } else if (TYPEOF(v) == INTSXP) {
      const R_xlen_t m = XLENGTH(v);
      const int* x = INTEGER_RO(v);
      for (R_xlen_t j = 0; j < m; ++j) {
        if (x[j] == NA_INTEGER) {
          na = true;
        } else {
          days.push_back(x[j]);
        }
      }
    } else if (TYPEOF(v) == REALSXP) {
      const R_xlen_t m = XLENGTH(v);
      const double* x = REAL_RO(v);
      for (R_xlen_t j = 0; j < m; ++j) {
        if (std::isnan(x[j])) {
          na = true;
        } else {
          days.push_back(std::floor(x[j]));
        }
      }
    } else if (v != R_NilValue) {
      stop("`%s` must hold dates (days since 1970-01-01), not a %s vector.", arg().c_str(),
           Rf_type2char(TYPEOF(v)));
    }
    std::sort(days.begin() + from, days.end());
    days.erase(std::unique(days.begin() + from, days.end()), days.end());
    first.push_back(static_cast<R_xlen_t>(days.size()));
    missing.push_back(na);
    add_work(1 + (days.size() - from));
  }

  const double* row(R_xlen_t i, int& count) const {
    const R_xlen_t r = i * stride;
    count = static_cast<int>(first[r + 1] - first[r]);
    return days.data() + first[r];
  }
  bool row_missing(R_xlen_t i) const { return missing[i * stride] != 0; }
};

// Each row's vectors are allocated at its count of windows and written in
// place. Between the zone's changes a window's ends are its local times less
// one offset, so the days run in stretches of plain arithmetic; only a
// window that meets a change is resolved through the zone rules.
SEXP recurring_impl(const Column& from, const Column& to, const Column& start, const Column& end,
                    const unsigned char* masks, R_xlen_t mask_stride, const Holidays& holidays,
                    R_xlen_t n, const ZoneTable& zone, const std::string& zone_name) {
  SpansetBuffer out(n, 0);
  int ks = 0, ke = 0, k = 0;
  unsigned walk_mask = 0;
  WeekdayWalk walk(0);
  for (R_xlen_t i = 0; i < n; ++i) {
    const double f = from[i], t = to[i], s = start[i], e = end[i];
    const unsigned mask = masks[i * mask_stride];
    if (std::isnan(f) || std::isnan(t) || std::isnan(s) || std::isnan(e) || (mask & kNaMask) ||
        holidays.row_missing(i)) {
      out.add_na_element();
      add_work(1);
      continue;
    }
    if (mask != walk_mask) {
      walk = WeekdayWalk(mask);
      walk_mask = mask;
    }
    const double first = std::floor(s), last = std::floor(e);
    int count = first > last ? 0 : walk.count(first, last);
    // Holidays on days a window would begin take theirs away; `hol[h]` is
    // the next one from the day the walk has reached.
    int nh = 0;
    const double* hol = holidays.row(i, nh);
    int h = static_cast<int>(std::lower_bound(hol, hol + nh, first) - hol);
    for (int j = h; count > 0 && j < nh && hol[j] <= last; ++j) {
      count -= (mask >> (iso_weekday(hol[j]) - 1)) & 1u;
    }
    if (count == 0) {
      out.add_empty_element();
      add_work(1);
      continue;
    }
    // A window ends the next day when `to` is not after `from`.
    const double length = t > f ? t - f : t + kDay - f;
    double* ps;
    double* pe;
    out.open_element(count, ps, pe);
    int w = 0;
    // Consecutive windows meet only when they last a whole day, or when
    // the clocks skip what lies between them; they are then one span.
    auto put = [&](double a, double b) {
      if (w > 0 && a <= pe[w - 1]) {
        if (b > pe[w - 1]) pe[w - 1] = b;
        return;
      }
      ps[w] = a;
      pe[w] = b;
      ++w;
    };
    bool missing = false;
    // d is always a day on which a window begins, of weekday wd.
    int wd = iso_weekday(first);
    double d = first + walk.ahead[wd - 1];
    wd = iso_weekday(d);
    while (d <= last) {
      while (h < nh && hol[h] < d) ++h;
      if (h < nh && hol[h] == d) {
        d += walk.step[wd - 1];
        wd = walk.next[wd - 1];
        continue;
      }
      const double ls = d * kDay + f, le = ls + length;
      double until_s = 0, until_e = 0;
      if (zone.linear_at(ls, ks, until_s) && zone.linear_at(le, ke, until_e)) {
        // The last day whose window still starts before until_s and ends
        // before until_e, found in whole days and checked exactly.
        double stop = std::min(last, std::floor((std::min(until_s - f, until_e - f - length)) / kDay));
        if (stop < d) stop = d;  // d itself qualifies, whatever the rounding
        while (stop > d && (stop * kDay + f >= until_s || stop * kDay + f + length >= until_e)) --stop;
        const double off_s = zone.offset[ks], off_e = zone.offset[ke];
        // The first window may meet the last one before this stretch.
        const double l0 = d * kDay + f;
        put(l0 - off_s, (l0 + length) - off_e);
        d += walk.step[wd - 1];
        wd = walk.next[wd - 1];
        // No two windows of the stretch meet, even rounded: whole weeks are
        // then written with no test per window.
        const bool apart = kDay - length - off_s + off_e >= 1;
        while (d <= stop) {
          // Up to the next holiday, then past it.
          while (h < nh && hol[h] < d) ++h;
          const double upto = h < nh && hol[h] <= stop ? hol[h] - 1 : stop;
          if (apart) {
            const unsigned char* week = walk.week[wd - 1];
            const int c = walk.per_week;
            for (; d + 6 <= upto; d += 7) {
              for (int j = 0; j < c; ++j) {
                const double l = (d + week[j]) * kDay + f;
                ps[w + j] = l - off_s;
                pe[w + j] = (l + length) - off_e;
              }
              w += c;
            }
          }
          while (d <= upto) {
            const double l = d * kDay + f;
            put(l - off_s, (l + length) - off_e);
            d += walk.step[wd - 1];
            wd = walk.next[wd - 1];
          }
          if (d <= stop && h < nh && hol[h] == d) {
            d += walk.step[wd - 1];
            wd = walk.next[wd - 1];
          }
        }
        continue;
      }
      double a = 0, b = 0;
      const Resolved ra = zone.to_sys(ls, k, a);
      const Resolved rb = zone.to_sys(le, k, b);
      if (ra != Resolved::ok || rb != Resolved::ok) {
        const bool is_from = ra != Resolved::ok;
        const Resolved r = is_from ? ra : rb;
        if ((r == Resolved::nonexistent && zone.nonexistent == Nonexistent::error) ||
            (r == Resolved::ambiguous && zone.ambiguous == Ambiguous::error)) {
          stop_unresolved(r, is_from, i, is_from ? ls : le, zone_name);
        }
        missing = true;
        break;
      }
      put(a, b);
      d += walk.step[wd - 1];
      wd = walk.next[wd - 1];
    }
    if (missing) {
      out.close_element_na();
    } else {
      out.close_element(w);
    }
    add_work(static_cast<std::size_t>(last - first) + 1);
  }
  return out.get_results();
}

// ---- periods --------------------------------------------------------------------

// Cuts every span of x at the period boundaries, handing each row to the
// sink as its pieces (sink.piece) and then the row itself (sink.row).
// Returns false, having stopped, at the first element outside [cover_lo,
// cover_hi], the spans the zone table serves.
template <class Periods, class Sink>
bool cut_periods(const SpansetVectorView& x, const ZoneTable& zone, const Periods& periods,
                 Sink& sink, double cover_lo, double cover_hi) {
  const R_xlen_t n = x.length();
  int kl = 0, ks = 0;
  // Period boundaries: a local start the clocks skip begins the period when
  // they resume; one they show twice begins it the first time.
  // Periods that start at each showing of a boundary are walked in UTC: B is
  // then the period's UTC start itself.
  constexpr bool utc_walk = Periods::kEachOccurrence;
  auto sys = [&](double B) {
    if constexpr (utc_walk) return B;
    double out = 0;
    zone.to_sys(B, ks, out);
    return out;
  };
  auto next_of = [&](double B) {
    if constexpr (utc_walk) {
      return periods.next_sys(zone, B, ks);
    } else {
      return periods.next(B);
    }
  };
  // The current period [P, Pn), of local start B. Elements in time order
  // mostly begin in the period where the one before began or ended, and
  // cross into the period the one before crossed into, so the last period
  // looked up for a start (Bs, Ps, Pns) and the period after each of a few
  // recent ones are kept, which spares most of the zone arithmetic.
  double B = 0, P = R_PosInf, Pn = R_NegInf;
  double Bs = 0, Ps = R_PosInf, Pns = R_NegInf;
  struct Next {
    double from = R_NaN, B = 0, P = 0, Pn = 0;
  } next[4];

  // After the first elements, the sink learns how many rows to expect.
  const R_xlen_t probe = std::min<R_xlen_t>(n, 1024);
  for (R_xlen_t i = 0; i < n; ++i) {
    if (i == probe) sink.expect(i, n);
    const SetView e = x.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0) continue;
    const double lo = e.starts[0], hi = e.ends[e.size - 1];
    if (!std::isfinite(lo)) stop_period_infinite(i, lo);
    if (!std::isfinite(hi)) stop_period_infinite(i, hi);
    if (lo < kFirstDay * kDay) stop_period_out_of_range(i, lo);
    if (hi >= (kLastDay + 1) * kDay) stop_period_out_of_range(i, hi);
    if (lo < cover_lo || hi > cover_hi) return false;
    const int key = static_cast<int>(i) + 1;

    bool open = false;
    auto close_row = [&]() { sink.row(key, P); };
    auto add_piece = [&](double a, double b) { sink.piece(a, b); };
    for (int j = 0; j < e.size; ++j) {
      double s = e.starts[j];
      const double en = e.ends[j];
      if (open ? s >= Pn : !(s >= P && s < Pn)) {
        if (open) close_row();
        if (s >= Ps && s < Pns) {
          B = Bs;
          P = Ps;
          Pn = Pns;
        } else {
          period_holding(zone, periods, s, kl, ks, B, P, Pn);
          Bs = B;
          Ps = P;
          Pns = Pn;
        }
      }
      open = true;
      // A span that ends on a boundary ends in the period before it.
      while (en > Pn) {
        add_piece(s, Pn);
        close_row();
        s = Pn;
        // The next period that holds time; the clocks may skip whole ones.
        const unsigned long long h = static_cast<unsigned long long>(static_cast<long long>(B));
        Next& memo = next[(h * 0x9E3779B97F4A7C15ull) >> 62];
        if (memo.from == B) {
          B = memo.B;
          P = memo.P;
          Pn = memo.Pn;
        } else {
          memo.from = B;
          do {
            B = next_of(B);
            P = Pn;
            Pn = sys(next_of(B));
          } while (Pn <= P);
          memo.B = B;
          memo.P = P;
          memo.Pn = Pn;
        }
        add_work(1);
      }
      add_piece(s, en);
    }
    close_row();
  }
  return true;
}

// The rows as they are found, in the call's native memory: one pass over x
// reads every element once, where a pass to count them first would read x
// twice and redo the zone arithmetic. A row keeps its key, period and count
// of pieces; its length is summed again from the pieces when it is written.
struct RowStage {
  std::vector<int>& key;
  std::vector<double>& period;
  std::vector<int>& pieces;
  std::vector<double>& piece_start;
  std::vector<double>& piece_end;
  int open_pieces = 0;
  RowStage()
      : key(scratch<int>()),
        period(scratch<double>()),
        pieces(scratch<int>()),
        piece_start(scratch<double>()),
        piece_end(scratch<double>()) {}
  // Room for the rows that the first `done` of `n` elements foretell, with
  // a margin, so the stage is seldom grown and copied. The forecast is
  // capped: a few long elements at the start must not claim memory for
  // rows that never come, and past the cap the stage grows as it goes.
  void expect(R_xlen_t done, R_xlen_t n) {
    const double cap = 8.0 * static_cast<double>(n) + 1024;
    auto forecast = [&](std::size_t so_far) {
      const double per = static_cast<double>(so_far + 1) / static_cast<double>(done);
      return static_cast<std::size_t>(std::min(per * static_cast<double>(n) * 1.125 + 64, cap));
    };
    const std::size_t rows = forecast(key.size());
    const std::size_t all = forecast(piece_start.size());
    key.reserve(rows);
    period.reserve(rows);
    pieces.reserve(rows);
    piece_start.reserve(all);
    piece_end.reserve(all);
  }
  void clear() {
    key.clear();
    period.clear();
    pieces.clear();
    piece_start.clear();
    piece_end.clear();
    open_pieces = 0;
  }
  void piece(double a, double b) {
    piece_start.push_back(a);
    piece_end.push_back(b);
    ++open_pieces;
  }
  void row(int k, double p) {
    key.push_back(k);
    period.push_back(p);
    pieces.push_back(open_pieces);
    open_pieces = 0;
  }
};

// From this length on, the pass that finds x's range is skipped at first: a
// table for the years 1900 to 2100 costs under a millisecond and serves
// nearly all data, and the counting pass falls back to the exact range at
// the first element outside it.
constexpr R_xlen_t kGuessRangeFrom = 50000;
constexpr double kGuessLo = -25567 * kDay;  // 1900-01-01
constexpr double kGuessHi = 47482 * kDay;   // 2100-01-01

template <class Periods>
SEXP by_period_impl(const SpansetVectorView& x, const std::string& zone_name,
                    const Periods& periods) {
  // The table covers the spans plus a year either side, for periods that
  // begin before the first span or end after the last.
  const double margin = 400 * kDay;
  const bool guess = x.length() >= kGuessRangeFrom;
  double lo = kGuessLo, hi = kGuessHi;
  if (!guess) finite_range(x, lo, hi);
  ZoneTable zone(zone_name, "tzone", lo - margin, hi + margin, Nonexistent::roll_forward,
                 Ambiguous::earliest);
  RowStage stage;
  if (!cut_periods(x, zone, periods, stage, guess ? lo : R_NegInf, guess ? hi : R_PosInf)) {
    finite_range(x, lo, hi);
    zone = ZoneTable(zone_name, "tzone", lo - margin, hi + margin, Nonexistent::roll_forward,
                     Ambiguous::earliest);
    stage.clear();
    cut_periods(x, zone, periods, stage, R_NegInf, R_PosInf);
  }
  const std::size_t rows = stage.key.size();
  if (rows > static_cast<std::size_t>(INT_MAX)) stop_too_many_spans(static_cast<long long>(rows));
  const R_xlen_t m = static_cast<R_xlen_t>(rows);
  SEXP key = protect(Rf_allocVector(INTSXP, m));
  SEXP period = protect(Rf_allocVector(REALSXP, m));
  SEXP length = protect(Rf_allocVector(REALSXP, m));
  if (m > 0) {
    std::memcpy(INTEGER(key), stage.key.data(), sizeof(int) * rows);
    std::memcpy(REAL(period), stage.period.data(), sizeof(double) * rows);
  }
  double* len = REAL(length);
  const double* ps = stage.piece_start.data();
  const double* pe = stage.piece_end.data();
  SpansetBuffer out(m, 8);
  std::size_t p = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const int k = stage.pieces[r];
    // Summed piece by piece in time order, as span_length() sums spans.
    double sum = 0;
    if (k == 1) {
      sum += pe[p] - ps[p];
      out.add_scalar_element(ps[p], pe[p]);
      ++p;
    } else {
      for (int j = 0; j < k; ++j, ++p) {
        sum += pe[p] - ps[p];
        out.add_span(ps[p], pe[p]);
      }
      out.finish_element();
    }
    len[r] = sum;
    add_work(1);
  }
  SEXP rec = out.get_results();
  SEXP res = protect(Rf_allocVector(VECSXP, 4));
  SET_VECTOR_ELT(res, 0, key);
  SET_VECTOR_ELT(res, 1, period);
  SET_VECTOR_ELT(res, 2, rec);
  SET_VECTOR_ELT(res, 3, length);
  SEXP nms = protect(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(nms, 0, Rf_mkChar("key"));
  SET_STRING_ELT(nms, 1, Rf_mkChar("period"));
  SET_STRING_ELT(nms, 2, Rf_mkChar("spans"));
  SET_STRING_ELT(nms, 3, Rf_mkChar("length"));
  Rf_setAttrib(res, R_NamesSymbol, nms);
  return res;
}

}  // namespace

}  // namespace chronoset

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector time_of_day_cpp(SEXP x, chronoset::StringArg arg) {
  return Rcpp::NumericVector(guarded_compact([&]() -> SEXP {
    const std::string& name = Scope::current().make<std::string>(arg.bytes());
    const R_xlen_t n = Rf_xlength(x);
    SEXP out = protect(Rf_allocVector(REALSXP, n));
    double* res = REAL(out);
    if (TYPEOF(x) == STRSXP) {
      const SEXP* items = static_cast<const SEXP*>(DATAPTR_RO(x));
      element_loop(n, [&](R_xlen_t i) {
        if (items[i] == NA_STRING) {
          res[i] = NA_REAL;
          return;
        }
        const double v = parse_time_of_day(CHAR(items[i]));
        if (v < 0) {
          std::string got = "\"" + std::string(CHAR(items[i])).substr(0, 40) + "\"";
          stop_time_of_day(name.c_str(), i, got.c_str());
        }
        res[i] = v;
      });
    } else if (TYPEOF(x) == REALSXP || TYPEOF(x) == INTSXP || TYPEOF(x) == LGLSXP) {
      std::vector<double>& copy = scratch<double>();
      std::vector<int>& icopy = scratch<int>();
      const bool real = TYPEOF(x) == REALSXP;
      const double* dv = real ? read_doubles(x, copy) : nullptr;
      const int* iv = real ? nullptr
                           : (TYPEOF(x) == INTSXP ? read_ints(x, icopy) : LOGICAL_RO(x));
      element_loop(n, [&](R_xlen_t i) {
        const double v = real ? dv[i] : (iv[i] == NA_INTEGER ? NA_REAL : iv[i]);
        if (std::isnan(v) && !(real && R_IsNaN(v))) {
          res[i] = NA_REAL;
          return;
        }
        if (!(v >= 0 && v <= kDay)) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%g seconds", v);
          stop_time_of_day(name.c_str(), i, buf);
        }
        res[i] = v;
      });
    } else {
      stop("`%s` must be times of day, not a %s vector.", name.c_str(), Rf_type2char(TYPEOF(x)));
    }
    return out;
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List span_recurring_cpp(chronoset::Doubles from, chronoset::Doubles to,
                              chronoset::Doubles start, chronoset::Doubles end, SEXP days,
                              double size, chronoset::StringArg tzone,
                              chronoset::StringArg nonexistent, chronoset::StringArg ambiguous,
                              SEXP except) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    if (!(size >= 0 && size <= static_cast<double>(R_XLEN_T_MAX))) stop("`size` must be a row count.");
    const R_xlen_t n = static_cast<R_xlen_t>(size);
    const Nonexistent ne = nonexistent_of(nonexistent);
    const Ambiguous amb = ambiguous_of(ambiguous);
    if (tzone.is_na()) stop("`tzone` must be a time zone name, not NA.");
    const std::string& zone_name = Scope::current().make<std::string>(tzone.bytes());
    if (zone_name.empty()) stop("`tzone` must name a time zone.");

    const Column f = column(from, "from", n), t = column(to, "to", n);
    const Column s = column(start, "start", n), e = column(end, "end", n);
    std::vector<unsigned char>& masks = scratch<unsigned char>();
    R_xlen_t mask_stride = 0;
    if (TYPEOF(days) == VECSXP) {
      const R_xlen_t m = XLENGTH(days);
      if (m != 1 && m != n) {
        stop("`days` has size %lld, but the rows number %lld.", static_cast<long long>(m),
             static_cast<long long>(n));
      }
      masks.resize(m > 0 ? m : 1, 0);
      for (R_xlen_t i = 0; i < m; ++i) {
        masks[i] = weekday_mask(VECTOR_ELT(days, i),
                                "days[[" + std::to_string(static_cast<long long>(i) + 1) + "]]");
        add_work(1);
      }
      mask_stride = m == 1 ? 0 : 1;
    } else {
      masks.push_back(weekday_mask(days, "days"));
    }

    Holidays holidays;
    if (TYPEOF(except) == VECSXP) {
      const R_xlen_t m = XLENGTH(except);
      if (m != 1 && m != n) {
        stop("`except` has size %lld, but the rows number %lld.", static_cast<long long>(m),
             static_cast<long long>(n));
      }
      for (R_xlen_t i = 0; i < m; ++i) {
        holidays.add_row(VECTOR_ELT(except, i), i);
      }
      holidays.stride = m == 1 ? 0 : 1;
    } else {
      holidays.add_row(except, -1);
    }
    // A list of no rows still answers for row 0, which no loop reaches.
    if (holidays.missing.empty()) holidays.add_row(R_NilValue, -1);

    double lo = R_PosInf, hi = R_NegInf;
    check_dates(s, "start", n, lo, hi);
    check_dates(e, "end", n, lo, hi);
    if (lo > hi) lo = hi = 0;
    // Local days reach two days either side of their UTC day at most.
    const ZoneTable zone(zone_name, "tzone", (std::floor(lo) - 3) * kDay,
                         (std::floor(hi) + 4) * kDay, ne, amb);
    return recurring_impl(f, t, s, e, masks.data(), mask_stride, holidays, n, zone, zone_name);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_by_period_cpp(chronoset::SpansetArg x_rec,
                                 chronoset::StringArg tzone, chronoset::StringArg unit, double step,
                                 int week_start) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    if (tzone.is_na()) stop("`tzone` must be a time zone name, not NA.");
    const std::string& zone_name = Scope::current().make<std::string>(tzone.bytes());
    if (zone_name.empty()) stop("`tzone` must name a time zone.");
    if (unit.equals("day")) return by_period_impl(x, zone_name, DayPeriods{});
    if (unit.equals("week")) {
      if (week_start < 1 || week_start > 7) stop("`week_start` must be a weekday from 1 to 7.");
      return by_period_impl(x, zone_name, WeekPeriods{week_start});
    }
    if (unit.equals("month")) {
      if (!(step == 1 || step == 3 || step == 12)) stop("`step` must be 1, 3 or 12 months.");
      return by_period_impl(x, zone_name, MonthPeriods{static_cast<int>(step)});
    }
    if (unit.equals("seconds")) {
      if (!(step >= 60 && step <= kDay)) stop("`step` must be from 60 to 86400 seconds.");
      return by_period_impl(x, zone_name, SubDayPeriods{step});
    }
    stop("`unit` must be \"seconds\", \"day\", \"week\" or \"month\".");
  }));
}
