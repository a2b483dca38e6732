#include "accessors.h"

#include <cstring>

using namespace chronoset;

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector spanset_start_cpp(chronoset::Integers size, chronoset::ListArg starts,
                                      chronoset::StringArg tzone) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    return spanset_point_impl<true>(size, starts, tzone);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector spanset_end_cpp(chronoset::Integers size, chronoset::ListArg ends,
                                    chronoset::StringArg tzone) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    // Takes the last value, v[k - 1], so ends of 10 and 30 give 30. This is the latest end only
    // because an element's spans are in time order.
    return spanset_point_impl<false>(size, ends, tzone);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector intvl_start_cpp(chronoset::Doubles start, chronoset::Doubles span,
                                    chronoset::StringArg tzone) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    return scalar_point_impl<IntvlVectorView, true>(IntvlVectorView(start, span), tzone);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector intvl_end_cpp(chronoset::Doubles start, chronoset::Doubles span,
                                  chronoset::StringArg tzone) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    return scalar_point_impl<IntvlVectorView, false>(IntvlVectorView(start, span), tzone);
  }));
}

namespace {

// Every element's starts as a POSIXct vector; `read(i, k)` gives element i's
// size in k and returns its starts.
template <class Read>
SEXP points_impl(R_xlen_t n, const StringArg& tzone, Read&& read) {
  const PosixctStamp stamp(tzone);
  SEXP out = protect(Rf_allocVector(VECSXP, n));
  element_loop(n, [&](R_xlen_t i) {
    int k = 0;
    const double* src = read(i, k);
    // A fresh vector every time: the caller may modify one element of the
    // result, and must never reach the input through it.
    if (k == NA_INTEGER) {
      SEXP v = Rf_allocVector(REALSXP, 1);
      SET_VECTOR_ELT(out, i, v);  // protected from here on
      REAL(v)[0] = NA_REAL;
      stamp.apply(v);
      return;
    }
    SEXP v = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(out, i, v);
    if (k > 0) std::memcpy(REAL(v), src, sizeof(double) * k);
    stamp.apply(v);
    add_work(static_cast<std::size_t>(k));
  });
  return out;
}

// First start (First = true) or last end of every element of a record in
// either layout; NA for NA and empty elements.
template <bool First>
SEXP spanset_bound_impl(const SpansetVectorView& view, const StringArg& tzone) {
  const PosixctStamp stamp(tzone);
  const R_xlen_t n = view.length();
  SEXP out = protect(Rf_allocVector(REALSXP, n));
  double* res = REAL(out);
  element_loop(n, [&](R_xlen_t i) {
    const SetView e = view.element(i);
    res[i] = (e.is_na || e.size == 0) ? NA_REAL : (First ? e.starts[0] : e.ends[e.size - 1]);
  });
  stamp.apply(out);
  return out;
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_points_cpp(chronoset::Integers size, chronoset::ListArg starts,
                              chronoset::StringArg tzone) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const SpansetPartView view(size, starts, kSpanset.size, kSpanset.starts);
    return points_impl(view.length(), tzone, [&](R_xlen_t i, int& k) -> const double* {
      k = view.size(i);
      return k == NA_INTEGER ? nullptr : view.values(i, k);
    });
  }));
}

// The accessors for the span-set class: its record in either layout as one
// argument.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_points_rec_cpp(chronoset::SpansetArg x, chronoset::StringArg tzone) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const SpansetVectorView view(x);
    return points_impl(view.length(), tzone, [&](R_xlen_t i, int& k) -> const double* {
      const SetView e = view.element(i);
      k = e.size;
      return e.starts;
    });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector spanset_start_rec_cpp(chronoset::SpansetArg x, chronoset::StringArg tzone) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    return spanset_bound_impl<true>(SpansetVectorView(x), tzone);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector spanset_end_rec_cpp(chronoset::SpansetArg x, chronoset::StringArg tzone) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP {
    return spanset_bound_impl<false>(SpansetVectorView(x), tzone);
  }));
}

namespace {

// An instant has length 0 wherever it lies; end - start alone would give NaN
// for one at Inf or -Inf. Compiles to a select, not a branch.
inline double span_length(double start, double end) { return start == end ? 0.0 : end - start; }

}  // namespace

namespace {

SEXP length_impl(const SpansetVectorView& view) {
  const R_xlen_t n = view.length();
  SEXP out = protect(Rf_allocVector(REALSXP, n));
  double* res = REAL(out);
  element_loop(n, [&](R_xlen_t i) {
    const SetView e = view.element(i);
    if (e.is_na) {
      res[i] = NA_REAL;
      return;
    }
    double total = 0;
    for (int j = 0; j < e.size; ++j) total += span_length(e.starts[j], e.ends[j]);
    res[i] = total;
    add_work(work_of(e));
  });
  return out;
}

SEXP lengths_impl(const SpansetVectorView& view) {
  const R_xlen_t n = view.length();
  SEXP out = protect(Rf_allocVector(VECSXP, n));
  element_loop(n, [&](R_xlen_t i) {
    const SetView e = view.element(i);
    SEXP v = Rf_allocVector(REALSXP, e.size > 0 ? e.size : 1);
    SET_VECTOR_ELT(out, i, v);
    double* res = REAL(v);
    if (e.is_na) {
      res[0] = NA_REAL;
    } else if (e.size == 0) {
      res[0] = 0;
    } else {
      for (int j = 0; j < e.size; ++j) res[j] = span_length(e.starts[j], e.ends[j]);
    }
    add_work(work_of(e));
  });
  return out;
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector spanset_length_cpp(chronoset::Integers size, chronoset::ListArg starts,
                                       chronoset::ListArg ends) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP { return length_impl(SpansetVectorView(size, starts, ends)); }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_lengths_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends) {
  return Rcpp::List(guarded([&]() -> SEXP { return lengths_impl(SpansetVectorView(size, starts, ends)); }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector spanset_length_rec_cpp(chronoset::SpansetArg x) {
  return Rcpp::NumericVector(guarded([&]() -> SEXP { return length_impl(SpansetVectorView(x)); }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_lengths_rec_cpp(chronoset::SpansetArg x) {
  return Rcpp::List(guarded([&]() -> SEXP { return lengths_impl(SpansetVectorView(x)); }));
}
