// Reading span sets back from the text form for files that
// spanset_iso_cpp() writes (see format.h): ISO 8601 date-times with UTC
// offsets, "start/end" per span, spans joined by '|', "{}" for an empty
// element, "-Inf"/"Inf" for open ends and "@seconds" beyond the calendar.
#ifndef CHRONOSET_PARSE_H
#define CHRONOSET_PARSE_H

#include <Rcpp.h>

namespace chronoset {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
inline long long days_from_civil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace chronoset

#endif
