#include "format.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace chronoset;

namespace {

// Text is written into one call-owned buffer; an element's text is the part
// written since its start.
class Writer {
 public:
  explicit Writer(std::vector<char>& buf) : buf_(buf) {}

  std::size_t size() const { return buf_.size(); }
  void clear() { buf_.clear(); }
  void truncate(std::size_t n) { buf_.resize(n); }
  const char* data() const { return buf_.data(); }

  void put(char c) { buf_.push_back(c); }
  void put(const char* s) { buf_.insert(buf_.end(), s, s + std::strlen(s)); }
  // `width` digits, zero-padded.
  void digits(long long v, int width) {
    char tmp[24];
    int n = 0;
    do {
      tmp[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 || n < width);
    while (n > 0) buf_.push_back(tmp[--n]);
  }

 private:
  std::vector<char>& buf_;
};

// Civil date of a day count from 1970-01-01 (proleptic Gregorian).
void civil_from_days(long long z, long long& y, int& m, int& d) {
  z += 719468;
  const long long era = floor_div(z, 146097);
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

void put_offset(Writer& w, int offset) {
  if (offset == NA_INTEGER) return;
  w.put(offset < 0 ? '-' : '+');
  const long long a = offset < 0 ? -static_cast<long long>(offset) : offset;
  w.digits(a / 3600, 2);
  w.put(':');
  w.digits(a / 60 % 60, 2);
  if (a % 60 != 0) {
    w.put(':');
    w.digits(a % 60, 2);
  }
}

// One value: the date unless `clock_only`, then the time of day as far as
// `level` asks, then the offset if `show_offset`.
void put_value(Writer& w, double t, int offset, bool show_offset, Precision level,
               bool clock_only) {
  if (std::isnan(t)) {
    w.put("NA");
    return;
  }
  if (std::isinf(t)) {
    w.put(t > 0 ? "Inf" : "-Inf");
    return;
  }
  const LocalTime lt = local_time(t, offset);
  if (!lt.calendar) {
    char tmp[40];
    std::snprintf(tmp, sizeof tmp, "%.15g", t);
    w.put(tmp);
    return;
  }
  const long long day = floor_div(lt.secs, 86400);
  const long long sod = lt.secs - day * 86400;
  if (!clock_only) {
    long long y;
    int m, d;
    civil_from_days(day, y, m, d);
    if (y < 0) {
      w.put('-');
      y = -y;
    }
    w.digits(y, 4);
    w.put('-');
    w.digits(m, 2);
    w.put('-');
    w.digits(d, 2);
    if (level > kDays) w.put(' ');
  }
  if (level > kDays) {
    w.digits(sod / 3600, 2);
    w.put(':');
    w.digits(sod / 60 % 60, 2);
    if (level >= kSeconds) {
      w.put(':');
      w.digits(sod % 60, 2);
    }
    if (level == kMillis) {
      w.put('.');
      w.digits(lt.micros / 1000, 3);
    } else if (level == kMicros) {
      w.put('.');
      w.digits(lt.micros, 6);
    }
  }
  if (show_offset) put_offset(w, offset);
}

bool same_local_day(double a, int oa, double b, int ob) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const LocalTime la = local_time(a, oa), lb = local_time(b, ob);
  if (!la.calendar || !lb.calendar) return false;
  return floor_div(la.secs, 86400) == floor_div(lb.secs, 86400);
}

// ", ... 12 more"
std::size_t suffix_length(long long more) {
  std::size_t n = std::strlen(", ... ") + std::strlen(" more");
  do {
    ++n;
    more /= 10;
  } while (more > 0);
  return n;
}

void put_suffix(Writer& w, long long more) {
  w.put(", ... ");
  w.digits(more, 1);
  w.put(" more");
}

struct ValueParts {
  const int* offset;
  const int* marked;
  R_xlen_t n;
};

}  // namespace

// Element texts. `start_offset`/`end_offset` hold the UTC offset (seconds) of
// every start and end, in record order (NA elements hold none), NA for values
// that have none; `start_marked`/`end_marked` flag values whose local time
// is repeated. With a finite `width`, an element longer than that keeps its
// first spans and ends in ", ... N more"; the first span is always kept.
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector spanset_format_cpp(chronoset::SpansetArg x, chronoset::Integers start_offset,
                                         chronoset::Integers end_offset,
                                         chronoset::Integers start_marked,
                                         chronoset::Integers end_marked,
                                         chronoset::Doubles width) {
  return Rcpp::CharacterVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x);
    const R_xlen_t n = view.length();
    if (width.size() != 1) chronoset::stop("`width` must be a single number, not %lld of them.",
                                           static_cast<long long>(width.size()));
    const double limit = std::isnan(width.data()[0]) ? R_PosInf : width.data()[0];

    // Pass 1: count the spans and find the precision of the whole vector.
    long long total = 0;
    Precision level = kDays;
    const ValueParts so{start_offset.data(), start_marked.data(), start_offset.size()};
    const ValueParts eo{end_offset.data(), end_marked.data(), end_offset.size()};
    const ValueParts* parts[] = {&so, &eo};
    const char* names[] = {"start_offset", "end_offset", "start_marked", "end_marked"};
    const R_xlen_t lens[] = {start_offset.size(), end_offset.size(), start_marked.size(),
                             end_marked.size()};
    for (R_xlen_t i = 0; i < n; ++i) {
      const SetView e = view.element(i);
      add_work(work_of(e));
      if (e.is_na) continue;
      for (int j = 0; j < e.size; ++j, ++total) {
        if (total >= lens[0] || total >= lens[1]) continue;  // reported below
        const double v[2] = {e.starts[j], e.ends[j]};
        for (int s = 0; s < 2; ++s) {
          if (!std::isfinite(v[s])) continue;
          const Precision p = precision_of(local_time(v[s], parts[s]->offset[total]));
          if (p > level) level = p;
        }
      }
    }
    for (int a = 0; a < 4; ++a) {
      if (lens[a] != total) {
        chronoset::stop("`%s` has %lld values for %lld spans.", names[a],
                        static_cast<long long>(lens[a]), total);
      }
    }

    // Pass 2: the texts.
    SEXP out = protect(Rf_allocVector(STRSXP, n));
    Writer w(scratch<char>());
    std::vector<std::size_t>& span_end = scratch<std::size_t>();
    long long p = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
      const SetView e = view.element(i);
      add_work(work_of(e));
      if (e.is_na) {
        SET_STRING_ELT(out, i, NA_STRING);
        continue;
      }
      w.clear();
      span_end.clear();
      if (e.size == 0) w.put("{}");
      for (int j = 0; j < e.size; ++j, ++p) {
        const double s = e.starts[j], t = e.ends[j];
        const int os = so.offset[p], oe = eo.offset[p];
        const bool shift = std::isfinite(s) && std::isfinite(t) && os != oe;
        const bool show_s = shift || so.marked[p] != 0;
        const bool show_e = shift || eo.marked[p] != 0;
        if (j > 0) w.put(", ");
        if (s == t) {
          w.put('{');
          put_value(w, s, os, show_s, level, false);
          w.put('}');
        } else {
          w.put('[');
          put_value(w, s, os, show_s, level, false);
          w.put(", ");
          // An end on the day of its start shows only its time of day.
          put_value(w, t, oe, show_e, level, level > kDays && same_local_day(s, os, t, oe));
          w.put(']');
        }
        span_end.push_back(w.size());
      }
      if (static_cast<double>(w.size()) > limit && e.size > 1) {
        const long long k = e.size;
        long long shown = 1;
        while (shown < k - 1 &&
               static_cast<double>(span_end[shown] + suffix_length(k - shown - 1)) <= limit) {
          ++shown;
        }
        w.truncate(span_end[shown - 1]);
        put_suffix(w, k - shown);
      }
      if (w.size() > static_cast<std::size_t>(INT_MAX)) {
        chronoset::stop("The text of element %lld is too long for a string.", static_cast<long long>(i + 1));
      }
      SET_STRING_ELT(out, i, Rf_mkCharLenCE(w.data(), static_cast<int>(w.size()), CE_UTF8));
    }
    return out;
  }));
}

namespace {

// Whole UTC seconds, decimal ticks and their number of digits for a finite
// value within the calendar limit: the fewest digits that read back exactly,
// else nine (only values within weeks of 1970 can need more).
// One string per element of `view`: NA for an NA element, else what
// `put(writer, element, p, i)` writes for element i, p being the index of its
// first span among the spans of all elements.
template <class Put>
SEXP element_texts(const SpansetVectorView& view, Put&& put) {
  const R_xlen_t n = view.length();
  SEXP out = protect(Rf_allocVector(STRSXP, n));
  Writer w(scratch<char>());
  long long p = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na) {
      SET_STRING_ELT(out, i, NA_STRING);
      continue;
    }
    w.clear();
    put(w, e, p, i);
    p += e.size;
    if (w.size() > static_cast<std::size_t>(INT_MAX)) {
      chronoset::stop("The text of element %lld is too long for a string.", static_cast<long long>(i + 1));
    }
    SET_STRING_ELT(out, i, Rf_mkCharLenCE(w.data(), static_cast<int>(w.size()), CE_UTF8));
  }
  return out;
}

// One offset per span of the vector, for its start and for its end.
void check_offsets(const SpansetVectorView& view, const Integers& start_offset, const Integers& end_offset) {
  long long total = 0;
  for (R_xlen_t i = 0; i < view.length(); ++i) {
    const SetView e = view.element(i);
    if (!e.is_na) total += e.size;
  }
  if (start_offset.size() != total || end_offset.size() != total) {
    chronoset::stop("`start_offset` and `end_offset` have %lld and %lld values for %lld spans.",
                    static_cast<long long>(start_offset.size()), static_cast<long long>(end_offset.size()),
                    total);
  }
}

// "YYYY-MM-DD", `sep`, "hh:mm:ss": the year (at least four digits) as given,
// `sod` seconds into the day.
void put_date_time(Writer& w, long long y, int m, int d, char sep, long long sod) {
  w.digits(y, 4);
  w.put('-');
  w.digits(m, 2);
  w.put('-');
  w.digits(d, 2);
  w.put(sep);
  w.digits(sod / 3600, 2);
  w.put(':');
  w.digits(sod / 60 % 60, 2);
  w.put(':');
  w.digits(sod % 60, 2);
}

void iso_split(double t, long long& secs, long long& ticks, int& digits) {
  const double whole = std::floor(t);
  const double frac = t - whole;  // exact once |t| >= 1, and checked below anyway
  for (int d = 0; d <= 9; d += 3) {
    secs = static_cast<long long>(whole);
    ticks = std::llround(frac * iso_scale(d));
    if (static_cast<double>(ticks) >= iso_scale(d)) {
      ++secs;
      ticks = 0;
    }
    digits = d;
    if (iso_value(secs, ticks, d) == t) return;
  }
}

void put_iso_value(Writer& w, double t, int offset, bool utc) {
  if (std::isinf(t)) {
    w.put(t > 0 ? "Inf" : "-Inf");
    return;
  }
  if (!(std::fabs(t) < kIsoCalendarLimit)) {
    // The fewest significant digits that read back as the same double.
    char tmp[40];
    for (int prec = 15; prec <= 17; ++prec) {
      std::snprintf(tmp, sizeof tmp, "@%.*g", prec, t);
      if (std::strtod(tmp + 1, nullptr) == t) break;
    }
    w.put(tmp);
    return;
  }
  if (offset == NA_INTEGER) offset = 0;
  long long secs, ticks;
  int digits;
  iso_split(t, secs, ticks, digits);
  const long long local = secs + offset;
  const long long day = floor_div(local, 86400);
  const long long sod = local - day * 86400;
  long long y;
  int m, d;
  civil_from_days(day, y, m, d);
  if (y < 0) {
    w.put('-');
    y = -y;
  } else if (y > 9999) {
    w.put('+');
  }
  put_date_time(w, y, m, d, 'T', sod);
  if (digits > 0) {
    w.put('.');
    w.digits(ticks, digits);
  }
  if (utc && offset == 0) {
    w.put('Z');
  } else if (offset == 0) {
    w.put("+00:00");
  } else {
    put_offset(w, offset);
  }
}

}  // namespace

// Element texts in the form for files (see format.h); NA for NA elements.
// `start_offset`/`end_offset` as for spanset_format_cpp(); `utc` writes a
// zero offset as "Z".
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector spanset_iso_cpp(chronoset::SpansetArg x, chronoset::Integers start_offset,
                                      chronoset::Integers end_offset, chronoset::Flag utc) {
  return Rcpp::CharacterVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x);
    check_offsets(view, start_offset, end_offset);
    const int* so = start_offset.data();
    const int* eo = end_offset.data();
    return element_texts(view, [&](Writer& w, const SetView& e, long long p, R_xlen_t) {
      if (e.size == 0) w.put("{}");
      for (int j = 0; j < e.size; ++j, ++p) {
        if (j > 0) w.put(kIsoSpanSeparator);
        put_iso_value(w, e.starts[j], so[p], utc);
        if (e.ends[j] != e.starts[j]) {
          w.put('/');
          put_iso_value(w, e.ends[j], eo[p], utc);
        }
      }
    });
  }));
}

// ---- PostgreSQL multirange literals ----------------------------------------------

namespace {

// A value as the server writes a timestamptz: "YYYY-MM-DD hh:mm:ss", the
// microseconds it keeps (trailing zeros dropped), the UTC offset as +hh,
// +hh:mm or +hh:mm:ss, and " BC" for years before 1.
void put_pg_value(Writer& w, double t, int offset, R_xlen_t i) {
  if (std::isinf(t)) {
    w.put(t > 0 ? "infinity" : "-infinity");
    return;
  }
  if (!(t >= kPgFirst && t < kPgEnd)) {
    chronoset::stop("Element %lld holds a time outside the years 4714 BC to 294276 AD, which PostgreSQL cannot store.",
                    static_cast<long long>(i + 1));
  }
  if (offset == NA_INTEGER) offset = 0;
  const LocalTime lt = local_time(t, offset);
  const long long day = floor_div(lt.secs, 86400);
  const long long sod = lt.secs - day * 86400;
  long long y;
  int m, d;
  civil_from_days(day, y, m, d);
  const bool bc = y < 1;
  w.put('"');
  put_date_time(w, bc ? 1 - y : y, m, d, ' ', sod);
  if (lt.micros != 0) {
    long long us = lt.micros;
    int digits = 6;
    while (us % 10 == 0) {
      us /= 10;
      --digits;
    }
    w.put('.');
    w.digits(us, digits);
  }
  w.put(offset < 0 ? '-' : '+');
  const long long a = offset < 0 ? -static_cast<long long>(offset) : offset;
  w.digits(a / 3600, 2);
  if (a % 3600 != 0) {
    w.put(':');
    w.digits(a / 60 % 60, 2);
    if (a % 60 != 0) {
      w.put(':');
      w.digits(a % 60, 2);
    }
  }
  if (bc) w.put(" BC");
  w.put('"');
}

}  // namespace

// One tstzmultirange literal per element, every span as a range that
// includes both ends; "{}" for an empty element, NA for NA. Values are kept
// to the microsecond, as the server keeps them. `start_offset`/`end_offset`
// as for spanset_format_cpp().
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector spanset_pg_cpp(chronoset::SpansetArg x, chronoset::Integers start_offset,
                                     chronoset::Integers end_offset) {
  return Rcpp::CharacterVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x);
    check_offsets(view, start_offset, end_offset);
    const int* so = start_offset.data();
    const int* eo = end_offset.data();
    return element_texts(view, [&](Writer& w, const SetView& e, long long p, R_xlen_t i) {
      w.put('{');
      for (int j = 0; j < e.size; ++j, ++p) {
        if (j > 0) w.put(',');
        w.put('[');
        put_pg_value(w, e.starts[j], so[p], i);
        w.put(',');
        put_pg_value(w, e.ends[j], eo[p], i);
        w.put(']');
      }
      w.put('}');
    });
  }));
}
