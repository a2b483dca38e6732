// Text of span-set elements: every span as "[start, end]" (or "{time}" for an
// instant), joined by ", ", with one precision for the whole vector, the
// coarsest that shows every value exactly (days, minutes, seconds,
// milliseconds or microseconds).
//
// The local time of a value is its UTC seconds plus an offset found by the
// caller (R knows the zone rules). Where a local time alone could stand for
// two instants, its offset is shown: for a time in a repeated hour, and for
// both ends of a span whose ends lie in different offsets (else a span across
// a change of offset could print shorter or longer than it lasts).
#ifndef CHRONOSET_FORMAT_H
#define CHRONOSET_FORMAT_H

#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "views.h"

namespace chronoset {

enum Precision { kDays = 0, kMinutes = 1, kSeconds = 2, kMillis = 3, kMicros = 4 };

// Beyond this many seconds from 1970 (some 30 million years) the calendar
// arithmetic would leave 64-bit integers; such values print as seconds.
constexpr double kCalendarLimit = 1e15;

// A finite value as local time: whole seconds and microseconds (rounded).
struct LocalTime {
  long long secs;
  long long micros;
  bool calendar;  // false for a value beyond kCalendarLimit
};

inline LocalTime local_time(double t, int offset) {
  const double local = t + (offset == NA_INTEGER ? 0 : offset);
  if (!(std::fabs(local) < kCalendarLimit)) return LocalTime{0, 0, false};
  const double whole = std::floor(local);
  long long us = std::llround((local - whole) * 1e6);
  long long s = static_cast<long long>(whole);
  if (us == 1000000) {
    ++s;
    us = 0;
  }
  return LocalTime{s, us, true};
}

inline long long floor_div(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The precision a value needs on its own.
inline Precision precision_of(const LocalTime& lt) {
  if (!lt.calendar) return kDays;
  if (lt.micros != 0) return lt.micros % 1000 != 0 ? kMicros : kMillis;
  const long long sod = lt.secs - floor_div(lt.secs, 86400) * 86400;
  if (sod % 60 != 0) return kSeconds;
  if (sod != 0) return kMinutes;
  return kDays;
}

// The text form for files: every span as an ISO 8601 interval "start/end"
// (an instant as its one time), spans joined by '|', which no value holds, an
// empty element as "{}". Values carry their UTC offset, and as many decimals
// of a second (0, 3, 6 or 9) as it takes to read back the same double as
//   secs + ticks / 10^digits
// where secs are the whole UTC seconds; the reader uses that very sum.
// Values too far from 1970 for the calendar are written "@seconds".
constexpr double kIsoCalendarLimit = 1e17;
constexpr char kIsoSpanSeparator = '|';

// The instants a PostgreSQL timestamptz holds: from 4714-11-24 BC to the end
// of 294276, in UTC.
constexpr double kPgFirst = -210866803200.0;
constexpr double kPgEnd = 9224318016000.0;

inline double iso_scale(int digits) {
  return digits == 0 ? 1.0 : digits == 3 ? 1e3 : digits == 6 ? 1e6 : digits == 9 ? 1e9
                                         : std::pow(10.0, digits);
}

inline double iso_value(long long secs, long long ticks, int digits) {
  return static_cast<double>(secs) + static_cast<double>(ticks) / iso_scale(digits);
}

}  // namespace chronoset

#endif
