#include "conversion.h"

#include <cmath>

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_intvl_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return as_spanset_impl(IntvlVectorView(start, span));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_range_cpp(chronoset::Doubles start, chronoset::Doubles end) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return as_spanset_impl(RangeVectorView(start, end));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_point_cpp(chronoset::Doubles x) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return as_spanset_impl(PointVectorView(x));
  }));
}

// The same for the span-set class, in its compact layout: one-span elements
// are written into two flat vectors, with nothing allocated per element.

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_intvl_rec_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP { return as_spanset_impl(IntvlVectorView(start, span)); }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_range_rec_cpp(chronoset::Doubles start, chronoset::Doubles end) {
  return Rcpp::List(guarded_compact([&]() -> SEXP { return as_spanset_impl(RangeVectorView(start, end)); }));
}

// An instant starts and ends at the same time, so both flat fields are one
// vector: a vector of points costs one double vector and its sizes.
// [[Rcpp::export(rng = false)]]
Rcpp::List as_spanset_point_rec_cpp(chronoset::Doubles x) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const PointVectorView view(x);
    const R_xlen_t n = view.length();
    SEXP size = protect(Rf_allocVector(INTSXP, n));
    SEXP at = protect(Rf_allocVector(REALSXP, n));
    SEXP none = protect(Rf_allocVector(VECSXP, n));
    int* k = INTEGER(size);
    double* t = REAL(at);
    const double* p = view.points;
    for (R_xlen_t i = 0; i < n; ++i) {
      const bool na = std::isnan(p[i]);
      k[i] = na ? NA_INTEGER : 1;
      t[i] = na ? NA_REAL : p[i];
    }
    add_work(static_cast<std::size_t>(n));
    return make_compact_record(size, at, at, none, none);
  }));
}

namespace {

// Every element copied as it is, in the layout of the call.
SEXP relayout(const SpansetVectorView& view) {
  const R_xlen_t n = view.length();
  SpansetBuffer out(n, 0);
  element_loop(n, [&](R_xlen_t i) {
    const SetView e = view.element(i);
    if (e.is_na) {
      out.add_na_element();
    } else {
      out.add_set_element(e);
    }
    add_work(work_of(e));
  });
  return out.get_results();
}

}  // namespace

// Between the two layouts of a span-set vector, for callers of the routines
// that take and give the three-part record, and for vectors saved before the
// class kept one-span elements flat. Either reads both layouts.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_compact_cpp(chronoset::SpansetArg x) {
  return Rcpp::List(guarded_compact([&]() -> SEXP { return relayout(SpansetVectorView(x)); }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_record_cpp(chronoset::SpansetArg x) {
  return Rcpp::List(guarded([&]() -> SEXP { return relayout(SpansetVectorView(x)); }));
}

// Positions (from 1) of the ranges whose start lies after their end, in
// order. The routines read such a range swapped; the constructor users call
// refuses it unless told otherwise, since a reversed span is more often a
// typing slip than a wish.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector range_reversed_cpp(chronoset::Doubles start, chronoset::Doubles end) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    const RangeVectorView view(start, end);
    const R_xlen_t n = view.length();
    R_xlen_t count = 0;
    for (R_xlen_t i = 0; i < n; ++i) count += view.starts[i] > view.ends[i];
    add_work(static_cast<std::size_t>(n));
    SEXP out = protect(Rf_allocVector(REALSXP, count));
    double* pos = REAL(out);
    for (R_xlen_t i = 0, k = 0; k < count; ++i) {
      if (view.starts[i] > view.ends[i]) pos[k++] = static_cast<double>(i + 1);
    }
    return out;
  }));
}
