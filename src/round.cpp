#include "round.h"

#include <algorithm>

namespace chronoset {

namespace {

template <class Periods>
SEXP round_in_direction(const SpansetVectorView& x, const ZoneTable& zone, const Periods& periods,
                        const StringArg& direction) {
  if (direction.equals("out")) return round_impl(x, zone, periods, RoundOut{});
  if (direction.equals("in")) return round_impl(x, zone, periods, RoundIn{});
  return round_impl(x, zone, periods, RoundNearest{});
}

}  // namespace

}  // namespace chronoset

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_round_cpp(chronoset::SpansetArg x_rec, chronoset::StringArg tzone,
                             chronoset::StringArg unit, double step,
                             chronoset::StringArg direction, int week_start) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    if (tzone.is_na()) stop("`tzone` must be a time zone name, not NA.");
    const std::string& zone_name = Scope::current().make<std::string>(tzone.bytes());
    if (zone_name.empty()) stop("`tzone` must name a time zone.");
    if (!(direction.equals("out") || direction.equals("in") || direction.equals("nearest"))) {
      stop("`direction` must be one of \"out\", \"in\" or \"nearest\".");
    }
    const bool seconds = unit.equals("seconds"), day = unit.equals("day"),
               week = unit.equals("week"), month = unit.equals("month");
    if (!(seconds || day || week || month)) {
      stop("`unit` must be \"seconds\", \"day\", \"week\" or \"month\".");
    }
    if (seconds && !(step >= 1 && step <= kDay && step == std::floor(step))) {
      stop("`step` must be a whole number of seconds from 1 to 86400.");
    }
    if (month && !(step == 1 || step == 3 || step == 12)) stop("`step` must be 1, 3 or 12 months.");
    if (week && (week_start < 1 || week_start > 7)) stop("`week_start` must be a weekday from 1 to 7.");

    // A boundary lies at most a year from the time it rounds, so the table
    // covers the data and a margin either side.
    double lo = 0, hi = 0;
    finite_range(x, lo, hi);
    const double margin = 400 * kDay;
    const ZoneTable zone(zone_name, "tzone", lo - margin, hi + margin, Nonexistent::roll_forward,
                         Ambiguous::earliest);
    if (day) return round_in_direction(x, zone, DayPeriods{}, direction);
    if (week) return round_in_direction(x, zone, WeekPeriods{week_start}, direction);
    if (month) return round_in_direction(x, zone, MonthPeriods{static_cast<int>(step)}, direction);
    // Steps restart at the start of the smallest clock unit that holds one:
    // seconds count from the minute, minutes from the hour, longer steps
    // from midnight.
    const double frame = step <= 60 ? 60 : (step <= 3600 ? 3600 : kDay);
    return round_in_direction(x, zone, SubDayPeriods{step, frame}, direction);
  }));
}
