#include "parse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer.h"
#include "calendar.h"
#include "format.h"
#include "views.h"

using namespace chronoset;

namespace {

// The years in which a date-time written without a UTC offset is read: those
// a PostgreSQL timestamptz holds, 4714 BC to 294276 AD.
constexpr long long kLocalFirstYear = -4713;
constexpr long long kLocalLastYear = 294276;

// 400 years of the calendar, in days: whole weeks, so every rule of the
// clocks that recurs yearly ("last Sunday of March") recurs with them.
constexpr long long kCycleDays = 146097;

// The clock that date-times written without a UTC offset are read on: a
// zone's table for the years most data lies in, and for a time outside them,
// one for the few years around it, kept while the times stay near (tables far
// from today cost a millisecond per change of the clocks to build, so one
// for the whole calendar would take seconds).
//
// Past 2800 a zone has long kept the rules it ends with (yearly changes, or
// none), which recur every 400 years, so a later time is read as the time a
// whole number of cycles earlier, within 2400-2800, and moved forward by as
// many; one table for those 400 years, built on first use, serves them all.
// Before the year 1 a zone keeps the local mean time it begins with, and a
// time is read a whole number of cycles later in the same way. R's own zone
// rules, which write the times back, extend the zones likewise.
class LocalClock {
 public:
  LocalClock(const std::string& name, Nonexistent ne, Ambiguous amb)
      : name_(name), ne_(ne), amb_(amb),
        near_(name, "tzone", kNearFrom * kDay, kNearTo * kDay, ne, amb) {}

  // UTC seconds of local second L (a whole second), through `ne`/`amb` where
  // the clocks skip it or show it twice; `exact` is false where it was rolled
  // to the change.
  Resolved to_sys(long long L, double& out, bool& exact) {
    const long long day = floor_div(L, 86400);
    const long long first = static_cast<long long>(kFirstDay);
    long long shift_days = 0;
    if (day >= kCycleFrom + kCycleDays) {
      shift_days = -((day - kCycleFrom) / kCycleDays) * kCycleDays;
    } else if (day < first) {
      shift_days = ((first - 1 - day) / kCycleDays + 1) * kCycleDays;
    }
    const double l = static_cast<double>(L + shift_days * 86400);
    const ZoneTable* z;
    int* k;
    if (day + shift_days >= kCycleFrom) {
      if (cycle_ == nullptr) {
        cycle_ = &Scope::current().make<ZoneTable>(name_, "tzone", static_cast<double>(kCycleFrom - 2) * kDay,
                                                   static_cast<double>(kCycleFrom + kCycleDays + 2) * kDay, ne_,
                                                   amb_);
      }
      z = cycle_;
      k = &k_cycle_;
    } else if (l >= (kNearFrom + 2) * kDay && l < (kNearTo - 2) * kDay) {
      z = &near_;
      k = &k_near_;
    } else {
      if (far_ == nullptr || !(l >= far_from_ + 2 * kDay && l < far_to_ - 2 * kDay)) {
        const double d = std::floor(l / kDay);
        far_from_ = std::max(d - 2 * 366, kFirstDay - 2) * kDay;
        far_to_ = std::min(d + 2 * 366, static_cast<double>(kCycleFrom + 2)) * kDay;
        far_ = &Scope::current().make<ZoneTable>(name_, "tzone", far_from_, far_to_, ne_, amb_);
        k_far_ = 0;
      }
      z = far_;
      k = &k_far_;
    }
    const Resolved r = z->to_sys(l, *k, out);
    exact = l >= z->local_begin[*k];
    if (r == Resolved::ok) out -= static_cast<double>(shift_days * 86400);
    return r;
  }
  Nonexistent nonexistent() const { return ne_; }
  Ambiguous ambiguous() const { return amb_; }

 private:
  // 1900-01-01, 2100-01-01 and 2400-01-01 as days since 1970-01-01.
  static constexpr double kNearFrom = -25567;
  static constexpr double kNearTo = 47482;
  static constexpr long long kCycleFrom = 157054;
  const std::string& name_;
  Nonexistent ne_;
  Ambiguous amb_;
  ZoneTable near_;
  const ZoneTable* far_ = nullptr;
  const ZoneTable* cycle_ = nullptr;
  double far_from_ = 0, far_to_ = 0;
  int k_near_ = 0, k_far_ = 0, k_cycle_ = 0;
};

// A cursor over one string; every read stops at its terminating NUL.
struct Cursor {
  const char* p;
  const char* fail;  // what was expected where reading stopped
  LocalClock* local = nullptr;  // how to read a time without an offset, if at all
  bool missing = false;         // a local time made the element NA
  // A value that is written well but not taken: what it is, for the message.
  const char* refused = nullptr;
  // Bounds of PostgreSQL literals follow the server: no sign before the year
  // (`bc` when " BC" followed it), decimals rounded to the microsecond, and
  // only the offsets and instants a timestamptz holds.
  bool pg = false;
  bool bc = false;

  void skip_space() {
    while (*p == ' ' || *p == '\t') ++p;
  }
  bool take(char c) {
    if (*p != c) return false;
    ++p;
    return true;
  }
  // Exactly `n` digits (or, with n_max > n, between n and n_max).
  bool digits(int n, int n_max, long long& v) {
    v = 0;
    int k = 0;
    while (k < n_max && *p >= '0' && *p <= '9') {
      v = v * 10 + (*p - '0');
      ++p;
      ++k;
    }
    return k >= n;
  }
  bool expect(bool ok, const char* what) {
    if (!ok && fail == nullptr) fail = what;
    return ok;
  }
  // Refuses the value that begins at `at`.
  bool refuse(const char* at, const char* what) {
    if (fail == nullptr) {
      fail = what;
      refused = what;
      p = at;
    }
    return false;
  }
};

// The server's own reasons for the values it refuses.
constexpr const char* kPgFieldRange = "a bound that PostgreSQL refuses (\"date/time field value out of range\")";
constexpr const char* kPgOffsetRange = "a bound that PostgreSQL refuses (\"time zone displacement out of range\")";
constexpr const char* kPgTimeRange = "a bound that PostgreSQL refuses (\"timestamp out of range\")";

bool days_in_month_ok(long long y, long long m, long long d) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= len[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool read_datetime(Cursor& c, double& out);

// Whether a timestamptz holds whole seconds `secs` and `us` microseconds
// (0 to 10^6). Counted whole, as the server counts: near its last year a
// double no longer tells the microseconds apart.
bool pg_holds(long long secs, long long us) {
  const long long whole = secs + (us >= 1000000 ? 1 : 0);
  return whole >= static_cast<long long>(kPgFirst) && whole < static_cast<long long>(kPgEnd);
}

// One value: "-Inf", "Inf", "@seconds" or an ISO 8601 date-time with offset.
bool read_value(Cursor& c, double& out) {
  c.skip_space();
  if (std::strncmp(c.p, "-Inf", 4) == 0 || std::strncmp(c.p, "+Inf", 4) == 0) {
    out = c.p[0] == '-' ? R_NegInf : R_PosInf;
    c.p += 4;
    return true;
  }
  if (std::strncmp(c.p, "Inf", 3) == 0) {
    out = R_PosInf;
    c.p += 3;
    return true;
  }
  if (*c.p == '@') {
    ++c.p;
    // strtod would also take "nan", "inf" and hexadecimal; a plain decimal
    // number is all that is ever written.
    const char* q = c.p;
    if (*q == '-' || *q == '+') ++q;
    if (!c.expect(*q >= '0' && *q <= '9', "a number of seconds after '@'")) return false;
    char* endp = nullptr;
    out = std::strtod(c.p, &endp);
    c.p = endp;
    return c.expect(std::isfinite(out), "a finite number of seconds after '@'");
  }
  return read_datetime(c, out);
}

// An ISO 8601 date-time with its UTC offset ('T', 't' or a space between
// date and time), as both text forms write them.
bool read_datetime(Cursor& c, double& out) {
  const char* begin = c.p;
  int sign = 1;
  if (!c.pg && (*c.p == '-' || *c.p == '+')) sign = *c.p++ == '-' ? -1 : 1;
  long long y, mo, d, h, mi, s = 0;
  if (!c.expect(c.digits(4, 10, y), "a date-time such as 2024-03-04T09:00:00Z")) return false;
  if (c.pg) {
    // Year 0 is neither AD nor BC to the server.
    if (y == 0) return c.refuse(begin, kPgFieldRange);
    if (c.bc) y = 1 - y;
  } else {
    y *= sign;
  }
  if (!c.expect(c.take('-') && c.digits(2, 2, mo) && c.take('-') && c.digits(2, 2, d),
                "a date as YYYY-MM-DD")) {
    return false;
  }
  if (!c.expect(days_in_month_ok(y, mo, d), "a valid calendar date")) return false;
  if (!c.expect(c.take('T') || c.take('t') || c.take(' '), "'T' and a time of day after the date")) {
    return false;
  }
  if (!c.expect(c.digits(2, 2, h) && c.take(':') && c.digits(2, 2, mi), "a time of day as hh:mm:ss")) {
    return false;
  }
  long long ticks = 0;
  int nd = 0;
  if (c.take(':')) {
    if (!c.expect(c.digits(2, 2, s), "seconds as two digits")) return false;
    if (c.pg && c.take('.')) {
      // The server takes any number of decimals and keeps the microseconds
      // rint() makes of their double: half to even, where the decimal is a
      // tie as a double too.
      const char* before = c.p;
      while (*c.p >= '0' && *c.p <= '9') ++c.p;
      std::string frac("0.");
      frac.append(before, c.p);
      ticks = static_cast<long long>(std::nearbyint(std::strtod(frac.c_str(), nullptr) * 1e6));
      nd = 6;
    } else if (c.take('.') || c.take(',')) {
      const char* before = c.p;
      // A tenth digit is refused here rather than left for the offset reader,
      // whose complaint would point at the wrong thing.
      if (!c.expect(c.digits(1, 9, ticks) && !(*c.p >= '0' && *c.p <= '9'),
                    "one to nine decimals of a second")) {
        return false;
      }
      nd = static_cast<int>(c.p - before);
    }
  }
  if (!c.expect(h <= 23 && mi <= 59 && s <= 59, "a valid time of day")) return false;
  long long off = 0;
  if (c.take('Z') || c.take('z')) {
    off = 0;
  } else if (*c.p == '+' || *c.p == '-') {
    const int osign = *c.p++ == '-' ? -1 : 1;
    long long oh, om = 0, os = 0;
    if (!c.expect(c.digits(2, 2, oh), "a UTC offset as +hh:mm")) return false;
    const bool colon = c.take(':');
    if (colon || (*c.p >= '0' && *c.p <= '9')) {
      if (!c.expect(c.digits(2, 2, om), "a UTC offset as +hh:mm")) return false;
      if ((colon && c.take(':')) || (!colon && *c.p >= '0' && *c.p <= '9')) {
        if (!c.expect(c.digits(2, 2, os), "a UTC offset as +hh:mm:ss")) return false;
      }
    }
    if (c.pg && (oh >= 16 || om > 59 || os > 59)) return c.refuse(begin, kPgOffsetRange);
    if (!c.expect(oh <= 23 && om <= 59 && os <= 59, "a valid UTC offset")) return false;
    off = osign * (oh * 3600 + om * 60 + os);
  } else if (c.local != nullptr) {
    if (y < kLocalFirstYear || y > kLocalLastYear) {
      return c.refuse(begin, "a local time outside the years 4714 BC to 294276 AD, those in which times "
                             "without a UTC offset are read");
    }
    const long long local = days_from_civil(y, static_cast<int>(mo), static_cast<int>(d)) * 86400 +
                            h * 3600 + mi * 60 + s;
    double sys;
    bool exact;
    switch (c.local->to_sys(local, sys, exact)) {
      case Resolved::ok:
        // A time rolled to a change of the clocks is that change itself.
        out = exact ? iso_value(static_cast<long long>(sys), ticks, nd) : sys;
        if (c.pg && !pg_holds(static_cast<long long>(sys), exact ? ticks : 0)) return c.refuse(begin, kPgTimeRange);
        return true;
      case Resolved::nonexistent:
        if (c.local->nonexistent() == Nonexistent::na) break;
        c.expect(false, "a local time that the clocks of `tzone` show, not one they skip (see `nonexistent`)");
        return false;
      case Resolved::ambiguous:
        if (c.local->ambiguous() == Ambiguous::na) break;
        c.expect(false, "a local time that the clocks of `tzone` show once, not twice (see `ambiguous`)");
        return false;
    }
    // The policy is NA: the whole element is.
    c.missing = true;
    out = NA_REAL;
    return true;
  } else {
    c.expect(false, "a UTC offset ('Z' or +hh:mm) after the time, so that the time is unambiguous");
    return false;
  }
  const long long secs = days_from_civil(y, static_cast<int>(mo), static_cast<int>(d)) * 86400 +
                         h * 3600 + mi * 60 + s - off;
  out = iso_value(secs, ticks, nd);
  if (c.pg && !pg_holds(secs, ticks)) return c.refuse(begin, kPgTimeRange);
  return true;
}

// One element from spans read in any order, overlapping or not.
void add_spans(SpansetBuffer& out, const std::vector<double>& ps, const std::vector<double>& pe,
               std::vector<std::size_t>& idx, bool sorted) {
  idx.resize(ps.size());
  for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
  if (!sorted) {
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t u, std::size_t v) { return ps[u] < ps[v]; });
  }
  for (std::size_t k : idx) out.join_span(ps[k], pe[k]);
  out.finish_element();
}

bool blank_after(const char* q) {
  while (*q == ' ' || *q == '\t') ++q;
  return *q == '\0';
}

// "{}", spaces allowed inside and around.
bool empty_braces(const char* p) {
  if (*p++ != '{') return false;
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '}' && blank_after(p + 1);
}

// NA, "NA" or a blank string.
bool na_text(const char* rest) {
  return *rest == '\0' || (std::strncmp(rest, "NA", 2) == 0 && blank_after(rest + 2));
}

}  // namespace

// ---- PostgreSQL range and multirange literals ---------------------------------

namespace {

bool ascii_ieq(const char* p, const char* word) {
  for (; *word; ++p, ++word) {
    const char a = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
    if (a != *word) return false;
  }
  return true;
}

// A bound's timestamp, from its unquoted text in `buf` (NUL-terminated):
// "infinity", "-infinity", or a date-time with its UTC offset as the server
// writes it, " BC" after it for years before 1. On failure `at` is the offset
// in `buf` where reading stopped, and `outer` holds why.
bool read_pg_time(std::vector<char>& buf, double& out, std::size_t& at, Cursor& outer) {
  char* b = buf.data();
  std::size_t n = buf.size() - 1;
  while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\t')) b[--n] = '\0';
  std::size_t lead = 0;
  while (b[lead] == ' ' || b[lead] == '\t') ++lead;
  const char* v = b + lead;
  if (ascii_ieq(v, "infinity") || ascii_ieq(v, "+infinity") || ascii_ieq(v, "-infinity")) {
    const std::size_t len = v[0] == 'i' || v[0] == 'I' ? 8 : 9;
    if (v[len] == '\0') {
      out = v[0] == '-' ? R_NegInf : R_PosInf;
      return true;
    }
  }
  // Years before 1 are written as positive years and " BC".
  const bool bc = n - lead >= 3 && ascii_ieq(b + n - 3, " bc");
  if (bc) {
    b[n - 3] = '\0';
    std::size_t k = lead;
    while (b[k] >= '0' && b[k] <= '9' && k - lead < 11) ++k;
    const std::size_t digits = k - lead;
    if (digits < 4 || digits > 10) {
      outer.expect(false, "a year of at least 0001 before \"BC\"");
      at = lead;
      return false;
    }
  }
  Cursor c{b + lead, nullptr, outer.local};
  c.pg = true;
  c.bc = bc;
  const bool read = read_datetime(c, out);
  if (c.missing) outer.missing = true;
  if (!read) {
    outer.expect(false, c.fail);
    if (c.refused != nullptr && outer.refused == nullptr && outer.fail == c.fail) outer.refused = c.refused;
    at = static_cast<std::size_t>(c.p - b);
    return false;
  }
  if (*c.p != '\0') {
    outer.expect(false, "the end of the bound after its UTC offset");
    at = static_cast<std::size_t>(c.p - b);
    return false;
  }
  return true;
}

struct PgRange {
  double lower, upper;
  // Whether each side has a bound: the server keeps an unbounded side apart
  // from an infinite one, which it lies beyond.
  bool has_lower, has_upper;
  bool lower_inc, upper_inc, empty;
  const char* at;  // where the range begins
};

// One bound: quoted (with backslash escapes and doubled quotes) or unquoted
// up to the next delimiter; nothing at all is an unbounded side.
bool read_pg_bound(Cursor& c, bool upper, std::vector<char>& buf, bool& present, double& v) {
  buf.clear();
  const char* start = c.p;
  bool quoted = false;
  while (*c.p != '\0') {
    const char ch = *c.p;
    if (!quoted && (ch == ',' || (upper && (ch == ']' || ch == ')')))) break;
    if (ch == '\\') {
      if (c.p[1] == '\0') break;
      buf.push_back(c.p[1]);
      c.p += 2;
      continue;
    }
    if (ch == '"') {
      if (quoted && c.p[1] == '"') {
        buf.push_back('"');
        c.p += 2;
        continue;
      }
      quoted = !quoted;
      ++c.p;
      continue;
    }
    buf.push_back(ch);
    ++c.p;
  }
  if (quoted) return c.expect(false, "a closing '\"'");
  present = c.p != start;
  if (!present) return true;
  buf.push_back('\0');
  std::size_t at = 0;
  if (read_pg_time(buf, v, at, c)) return true;
  // Where the bound's own text went wrong, as far as the quotes allow.
  const char* q = start;
  while (*q == '"') ++q;
  c.p = q + at <= c.p ? q + at : start;
  return false;
}

bool read_pg_range(Cursor& c, PgRange& r, std::vector<char>& buf) {
  c.skip_space();
  r.at = c.p;
  r.empty = false;
  if (ascii_ieq(c.p, "empty")) {
    c.p += 5;
    r.empty = true;
    return true;
  }
  if (*c.p != '[' && *c.p != '(') return c.expect(false, "'[', '(' or \"empty\" to begin a range");
  r.lower_inc = *c.p++ == '[';
  if (!read_pg_bound(c, false, buf, r.has_lower, r.lower)) return false;
  if (!r.has_lower) r.lower = R_NegInf;
  if (!c.expect(c.take(','), "',' between the bounds of a range")) return false;
  if (!read_pg_bound(c, true, buf, r.has_upper, r.upper)) return false;
  if (!r.has_upper) r.upper = R_PosInf;
  if (*c.p != ']' && *c.p != ')') return c.expect(false, "']' or ')' to end the range");
  r.upper_inc = *c.p++ == ']';
  return true;
}

// ---- reading a vector ---------------------------------------------------------

// The spans of the element being read, in the order they come.
struct Spans {
  std::vector<double>& starts;
  std::vector<double>& ends;
  bool sorted;

  void add(double a, double b) {
    if (!starts.empty() && a < starts.back()) sorted = false;
    starts.push_back(a);
    ends.push_back(b);
  }
};

[[noreturn]] void stop_unreadable(const char* arg, R_xlen_t i, SEXP el, const Cursor& c, const char* what) {
  const char* text = CHAR(el);
  const long long at = static_cast<long long>(c.p - text + 1);
  if (c.refused != nullptr) {
    if (LENGTH(el) > 200) {
      chronoset::stop("`%s[%lld]` has %s, at character %lld.", arg, static_cast<long long>(i + 1), c.refused, at);
    }
    chronoset::stop("`%s[%lld]` has %s, at character %lld of \"%s\".", arg, static_cast<long long>(i + 1),
                    c.refused, at, text);
  }
  if (LENGTH(el) > 200) {
    chronoset::stop("`%s[%lld]` is not %s: expected %s at character %lld.", arg, static_cast<long long>(i + 1),
                    what, c.fail, at);
  }
  chronoset::stop("`%s[%lld]` is not %s: expected %s at character %lld of \"%s\".", arg,
                  static_cast<long long>(i + 1), what, c.fail, at, text);
}

// What a span whose start lies after its end becomes, as in spanset().
enum class OnReversed { error, swap, na };

OnReversed on_reversed_of(const StringArg& x) {
  if (x.equals("error")) return OnReversed::error;
  if (x.equals("swap")) return OnReversed::swap;
  if (x.equals("na")) return OnReversed::na;
  chronoset::stop("`on_reversed` must be one of \"error\", \"swap\" or \"na\".");
}

constexpr const char* kReversedAdvice =
    "Use `on_reversed = \"swap\"` to read such spans with their ends swapped, or `on_reversed = \"na\"` to make "
    "their elements NA.";

// The package's own form: "start/end" spans joined by '|'.
struct OwnText {
  OnReversed on_reversed = OnReversed::error;

  void read(SEXP el, R_xlen_t i, const char* arg, Cursor& c, Spans& sp) const {
    for (;;) {
      double a, b;
      const char* span_at = c.p;
      bool ok = read_value(c, a);
      b = a;
      if (ok) {
        c.skip_space();
        if (c.take('/')) ok = read_value(c, b);
      }
      if (ok && !c.missing && !(a <= b)) {
        switch (on_reversed) {
          case OnReversed::error:
            chronoset::stop("`%s[%lld]` has a span whose start lies after its end, at character %lld: \"%s\". %s",
                            arg, static_cast<long long>(i + 1), static_cast<long long>(span_at - CHAR(el) + 1),
                            CHAR(el), kReversedAdvice);
          case OnReversed::swap:
            std::swap(a, b);
            break;
          case OnReversed::na:
            // The rest is still read, so that text that does not read is an
            // error whatever came before it.
            c.missing = true;
            break;
        }
      }
      if (ok) {
        c.skip_space();
        sp.add(a, b);
        if (c.take(kIsoSpanSeparator)) continue;
        if (*c.p == '\0') return;
        c.expect(false, "'/', '|' or the end of the text");
      }
      stop_unreadable(arg, i, el, c, "a span set in text form");
    }
  }
};

// A tstzrange or tstzmultirange literal.
struct PgText {
  bool refuse_open;
  std::vector<char>& buf;
  OnReversed on_reversed = OnReversed::error;

  void read(SEXP el, R_xlen_t i, const char* arg, Cursor& c, Spans& sp) const {
    const char* text = CHAR(el);
    PgRange r;
    auto add = [&]() {
      if (r.empty || c.missing) return;
      // An unbounded side lies beyond every bound, infinite ones too.
      if (r.has_lower && r.has_upper && !(r.lower <= r.upper)) {
        switch (on_reversed) {
          case OnReversed::error:
            chronoset::stop("`%s[%lld]` has a range whose lower bound lies after its upper bound, at character %lld: "
                            "\"%s\". %s",
                            arg, static_cast<long long>(i + 1), static_cast<long long>(r.at - text + 1), text,
                            kReversedAdvice);
          case OnReversed::swap:
            std::swap(r.lower, r.upper);
            std::swap(r.lower_inc, r.upper_inc);
            break;
          case OnReversed::na:
            c.missing = true;
            return;
        }
      }
      // Empty on the server too: equal bounds, not both included. A side
      // without a bound is never equal to the other, so "[infinity,)" holds
      // the infinite instant, whose closure is {Inf}.
      if (r.has_lower && r.has_upper && r.lower == r.upper && !(r.lower_inc && r.upper_inc)) return;
      if (refuse_open && ((!r.lower_inc && std::isfinite(r.lower)) || (!r.upper_inc && std::isfinite(r.upper)))) {
        chronoset::stop("`%s[%lld]` has a range that leaves out a bound, at character %lld: \"%s\". Spans include "
                        "their ends; `open_bounds = \"close\"` reads each range as its closure.",
                        arg, static_cast<long long>(i + 1), static_cast<long long>(r.at - text + 1), text);
      }
      sp.add(r.lower, r.upper);
    };
    bool ok = true;
    if (c.take('{')) {
      c.skip_space();
      if (!c.take('}')) {
        for (;;) {
          if (!(ok = read_pg_range(c, r, buf))) break;
          add();
          c.skip_space();
          if (c.take(',')) continue;
          if (c.take('}')) break;
          ok = c.expect(false, "',' or '}' after a range");
          break;
        }
      }
    } else {
      ok = read_pg_range(c, r, buf);
      if (ok) add();
    }
    if (ok) {
      c.skip_space();
      if (c.expect(*c.p == '\0', "the end of the text")) return;
    }
    stop_unreadable(arg, i, el, c, "a PostgreSQL range or multirange");
  }
};

// Whether a text is a range or multirange literal rather than the package's
// own form, by how it begins: a bracket, "empty", or a brace that opens a
// range ("{}" is empty in both).
bool looks_pg(const char* p) {
  if (*p == '[' || *p == '(' || ascii_ieq(p, "empty")) return true;
  if (*p != '{') return false;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  return *p != '}';
}

// NA (or "NA", or a blank string) for NA, "{}" for an empty element; every
// other element through the reader `read(el, i, arg, cursor, spans)`. Spans
// may come in any order and overlap; each element comes out in normal form.
template <class Read>
SEXP parse_text_impl(SEXP x, const char* arg, Read&& read, LocalClock* local = nullptr) {
  if (TYPEOF(x) != STRSXP) chronoset::stop("`%s` must be a character vector.", arg);
  const R_xlen_t n = XLENGTH(x);
  SpansetBuffer out(n, 8);
  Spans sp{scratch<double>(), scratch<double>(), true};
  std::vector<std::size_t>& idx = scratch<std::size_t>();
  for (R_xlen_t i = 0; i < n; ++i) {
    SEXP el = STRING_ELT(x, i);
    if (el == NA_STRING) {
      out.add_na_element();
      continue;
    }
    Cursor c{CHAR(el), nullptr, local};
    add_work(static_cast<std::size_t>(LENGTH(el)) / 16 + 1);
    c.skip_space();
    if (na_text(c.p)) {
      out.add_na_element();
      continue;
    }
    if (empty_braces(c.p)) {
      out.add_empty_element();
      continue;
    }
    sp.starts.clear();
    sp.ends.clear();
    sp.sorted = true;
    read(el, i, arg, c, sp);
    if (c.missing) {
      out.add_na_element();
      continue;
    }
    add_spans(out, sp.starts, sp.ends, idx, sp.sorted);
  }
  return out.get_results();
}

const char* arg_of(const StringArg& arg_name) { return arg_name.is_na() ? "x" : CHAR(arg_name.charsxp()); }

}  // namespace

// Span sets from the package's text form. A text that does not read is an
// error naming its position in `arg`.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_parse_cpp(SEXP x, chronoset::StringArg arg_name) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const OwnText own;
    return parse_text_impl(x, arg_of(arg_name), [&](SEXP el, R_xlen_t i, const char* arg, Cursor& c, Spans& sp) {
      own.read(el, i, arg, c, sp);
    });
  }));
}

// The same, where each element may also be a PostgreSQL tstzrange or
// tstzmultirange literal ("empty" is an empty element). Each range becomes
// its closure (spans are closed), and a range that is empty on the server
// (equal bounds, not both included) adds nothing; with `refuse_open`, a range
// that leaves out a finite bound is an error instead. A span or range whose
// start lies after its end is an error, read swapped or makes its element NA
// as `on_reversed` is "error", "swap" or "na".
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_parse_text_cpp(SEXP x, chronoset::StringArg arg_name, chronoset::Flag refuse_open,
                                  chronoset::StringArg on_reversed) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const OnReversed rev = on_reversed_of(on_reversed);
    const OwnText own{rev};
    const PgText pg{refuse_open, scratch<char>(), rev};
    return parse_text_impl(x, arg_of(arg_name), [&](SEXP el, R_xlen_t i, const char* arg, Cursor& c, Spans& sp) {
      if (looks_pg(c.p)) {
        pg.read(el, i, arg, c, sp);
      } else {
        own.read(el, i, arg, c, sp);
      }
    });
  }));
}

// The same again, where a date-time written without a UTC offset is a local
// time in zone `tzone`, resolved by `nonexistent` and `ambiguous` where the
// clocks skip it or show it twice; a policy of "NA" makes the element NA.
// Local times are read in the years 4714 BC to 294276 AD.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_parse_local_cpp(SEXP x, chronoset::StringArg arg_name, chronoset::Flag refuse_open,
                                   chronoset::StringArg tzone, chronoset::StringArg nonexistent,
                                   chronoset::StringArg ambiguous, chronoset::StringArg on_reversed) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const Nonexistent ne = nonexistent_of(nonexistent);
    const Ambiguous amb = ambiguous_of(ambiguous);
    const OnReversed rev = on_reversed_of(on_reversed);
    if (tzone.is_na()) chronoset::stop("`tzone` must be a time zone name, not NA.");
    const std::string& zone = Scope::current().make<std::string>(tzone.bytes());
    if (zone.empty()) chronoset::stop("`tzone` must name a time zone.");
    LocalClock clock(zone, ne, amb);
    const OwnText own{rev};
    const PgText pg{refuse_open, scratch<char>(), rev};
    return parse_text_impl(
        x, arg_of(arg_name),
        [&](SEXP el, R_xlen_t i, const char* arg, Cursor& c, Spans& sp) {
          if (looks_pg(c.p)) {
            pg.read(el, i, arg, c, sp);
          } else {
            own.read(el, i, arg, c, sp);
          }
        },
        &clock);
  }));
}
