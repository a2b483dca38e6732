/*
 * Moves points along a schedule's open time and measures the open time between two points, for
 * whole vectors at once. Each exported function settles a common length, then picks a template
 * instance by whether one schedule serves every point. schedule_loop() loads that schedule into a
 * WorkClock and calls back for each index, where the clock does the arithmetic.
 */
#include "business.h"

#include "squash.h"

namespace chronoset {

void stop_duration_not_finite(R_xlen_t i, double value) {
  const char* what = std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
  stop("`by[%lld]` is %s, but a duration must be a finite number of seconds or NA.",
       static_cast<long long>(i) + 1, what);
}

namespace {

// Length 1 gets stride 0, so every index reads v[0]. An empty vector gets stride 1, but callers
// return before reading it, as the common length is then 0.
Strided strided(const Doubles& v) {
  return Strided{v.data(), v.size() == 1 ? 0 : 1};
}

// One schedule for every point is read and summed once; otherwise each
// element's own schedule is summed as its point comes, into the same
// scratch arrays.
template <bool OneSchedule, class Each>
void schedule_loop(const SpansetVectorView& w, R_xlen_t n, double* out, Each&& each) {
  WorkClock clock;
  if constexpr (OneSchedule) {
    const SetView e = w.element(0);
    if (e.is_na) {
      std::fill(out, out + n, NA_REAL);
      return;
    }
    // A NaN bound compares false with everything, which would break the clock's binary searches,
    // so the check comes before set().
    check_no_nan(e, 0, w.names);
    clock.set(e);
  }
  for (R_xlen_t i = 0; i < n; ++i) {
    if constexpr (!OneSchedule) {
      const SetView e = w.element(i);
      if (e.is_na) {
        out[i] = NA_REAL;
        add_work(1);
        continue;
      }
      check_no_nan(e, i, w.names);
      clock.set(e);
    }
    out[i] = each(clock, i);
    add_work(1);
  }
}

// `Closed` decides whether a span's end points belong to it. With the single span 0 to 10, moving
// 10 by 0 gives 10 when closed, but NA when open, since no span ends after 10.
template <bool Closed, bool OneSchedule>
void advance_impl(const Strided& x, const Strided& by, const SpansetVectorView& w, R_xlen_t n,
                  double* out) {
  schedule_loop<OneSchedule>(w, n, out, [&](const WorkClock& clock, R_xlen_t i) {
    const double t = x[i], b = by[i];
    if (std::isnan(t) || std::isnan(b)) return NA_REAL;
    return clock.template advance<Closed>(t, b);
  });
}

// With spans 0 to 10 and 20 to 30, going from 5 to 25 reads 5 and 15 on the clock, so the result
// is 10; swapping the points gives -10.
template <bool OneSchedule>
void elapsed_impl(const Strided& from, const Strided& to, const SpansetVectorView& w, R_xlen_t n,
                  double* out) {
  schedule_loop<OneSchedule>(w, n, out, [&](const WorkClock& clock, R_xlen_t i) {
    const double a = from[i], b = to[i];
    if (std::isnan(a) || std::isnan(b)) return NA_REAL;
    return clock.elapsed(a, b);
  });
}

// The result length of three operands by R's rule: 0 when any is empty,
// else the longest, which every other must match unless it has length 1.
R_xlen_t common_length3(const char* const* names, const R_xlen_t* lens) {
  R_xlen_t n = 0;
  int longest = 0;
  for (int a = 0; a < 3; ++a) {
    if (lens[a] > n) {
      n = lens[a];
      longest = a;
    }
  }
  // Tested before any mismatch: lengths 0, 3 and 4 give 0, while 2, 3 and 1 stop with an error.
  for (int a = 0; a < 3; ++a) {
    if (lens[a] == 0) return 0;
  }
  for (int a = 0; a < 3; ++a) {
    if (lens[a] != n && lens[a] != 1) {
      // Either way the message names the two arguments in the order they were passed.
      if (a < longest) stop_lengths_differ(names[a], lens[a], names[longest], n);
      stop_lengths_differ(names[longest], n, names[a], lens[a]);
    }
  }
  return n;
}

}  // namespace

}  // namespace chronoset

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector point_spanset_advance_cpp(chronoset::Doubles x, chronoset::SpansetArg y,
                                              chronoset::Doubles by, chronoset::StringArg bounds) {
  return Rcpp::NumericVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView w(y, kSpansetY);
    const char* names[3] = {"x", w.names.size, "by"};
    const R_xlen_t lens[3] = {x.size(), w.length(), by.size()};
    const R_xlen_t n = common_length3(names, lens);
    const double* b = by.data();
    // Runs ahead of the empty-result return, so a bad duration is an error even when `x` has
    // length 0. R_IsNA() tells NA, which is let through, from an ordinary NaN. Work is reported in
    // blocks of 4096 rather than per value.
    for (R_xlen_t i = 0; i < by.size(); ++i) {
      if ((i & 4095) == 0) add_work(4096);
      if (!std::isfinite(b[i]) && !R_IsNA(b[i])) stop_duration_not_finite(i, b[i]);
    }
    SEXP res = protect(Rf_allocVector(REALSXP, n));
    if (n == 0) return res;
    const Strided xs = strided(x), bs = strided(by);
    double* out = REAL(res);
    const bool closed = bounds.equals("[]");
    // When this is false and n is above 0, the schedule vector has exactly n elements, so indexing
    // it by i stays in range.
    const bool one = w.length() == 1;
    if (closed) {
      one ? advance_impl<true, true>(xs, bs, w, n, out) : advance_impl<true, false>(xs, bs, w, n, out);
    } else {
      one ? advance_impl<false, true>(xs, bs, w, n, out) : advance_impl<false, false>(xs, bs, w, n, out);
    }
    return res;
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector point_spanset_elapsed_cpp(chronoset::Doubles from, chronoset::Doubles to,
                                              chronoset::SpansetArg x) {
  return Rcpp::NumericVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView w(x, kSpanset);
    const char* names[3] = {"from", "to", w.names.size};
    const R_xlen_t lens[3] = {from.size(), to.size(), w.length()};
    const R_xlen_t n = common_length3(names, lens);
    SEXP res = protect(Rf_allocVector(REALSXP, n));
    if (n == 0) return res;
    const Strided fs = strided(from), ts = strided(to);
    double* out = REAL(res);
    if (w.length() == 1) {
      elapsed_impl<true>(fs, ts, w, n, out);
    } else {
      elapsed_impl<false>(fs, ts, w, n, out);
    }
    return res;
  }));
}
