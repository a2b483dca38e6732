#include "resize.h"

namespace chronoset {

// Reached only with a NaN or an infinity, so the last choice needs only the sign. The index is
// 0-based here and 1-based in the message: i = 2 reports element 3.
void stop_length_not_allowed(const char* name, R_xlen_t i, double value, bool finite) {
  const char* what = std::isnan(value) ? (R_IsNA(value) ? "NA" : "NaN") : (value > 0 ? "Inf" : "-Inf");
  stop("`%s[%lld]` is %s, but must be %s.", name, static_cast<long long>(i) + 1, what,
       finite ? "a finite number of seconds" : "a number of seconds");
}

// The two lengths are not recycled against each other, so 3 before values with 1 after value are
// refused.
void stop_pair_lengths(const PairNames& nm, R_xlen_t n1, R_xlen_t n2) {
  stop("`%s` has %lld value%s but `%s` has %lld; they must have the same length.", nm.second,
       static_cast<long long>(n2), n2 == 1 ? "" : "s", nm.first, static_cast<long long>(n1));
}

// Only the sign of `end` is used: it is the infinity that the padded start or end became.
void stop_pad_overflow(R_xlen_t i, double end) {
  stop("`x[%lld]` padded would %s at %s: its finite times would become unbounded. Pad by less.",
       static_cast<long long>(i) + 1, end > 0 ? "end" : "start", end > 0 ? "Inf" : "-Inf");
}

namespace {

constexpr PairNames kPads{"before", "after"};
// Order matters: the first name goes with field a, the second with b.
constexpr PairNames kLimits{"min_length", "max_length"};

}  // namespace

}  // namespace chronoset

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_pad_cpp(chronoset::SpansetArg x,
                           chronoset::Doubles before, chronoset::Doubles after) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return resize_vector(SpansetVectorView(x, kSpanset),
                         LengthPairView(before, after, kPads, true), Pad{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_pad_cpp(chronoset::Doubles start, chronoset::Doubles span,
                         chronoset::Doubles before, chronoset::Doubles after) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return resize_vector(IntvlVectorView(start, span, kIntvl), LengthPairView(before, after, kPads, true),
                         Pad{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List point_pad_cpp(chronoset::Doubles x, chronoset::Doubles before, chronoset::Doubles after) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return resize_vector(PointVectorView(x), LengthPairView(before, after, kPads, true), Pad{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_filter_cpp(chronoset::SpansetArg x,
                              chronoset::Doubles min_length, chronoset::Doubles max_length) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return resize_vector(SpansetVectorView(x, kSpanset),
                         LengthPairView(min_length, max_length, kLimits, false), Filter{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_filter_cpp(chronoset::Doubles start, chronoset::Doubles span,
                            chronoset::Doubles min_length, chronoset::Doubles max_length) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return resize_vector(IntvlVectorView(start, span, kIntvl),
                         LengthPairView(min_length, max_length, kLimits, false), Filter{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List point_filter_cpp(chronoset::Doubles x, chronoset::Doubles min_length,
                            chronoset::Doubles max_length) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return resize_vector(PointVectorView(x), LengthPairView(min_length, max_length, kLimits, false),
                         Filter{});
  }));
}
