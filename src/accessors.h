// Accessors: starts, ends, instants and lengths read back out of span-set and
// interval vectors, and the POSIXct result format shared with unnest.
#ifndef CHRONOSET_ACCESSORS_H
#define CHRONOSET_ACCESSORS_H

#include <Rcpp.h>

#include "chronoset_types.h"
#include "views.h"

namespace chronoset {

// ---- POSIXct results -------------------------------------------------------

// The two attribute values every POSIXct result carries, built once per call
// and shared by all the vectors it stamps (R's reference counting keeps a
// later change to one of them from reaching the others).
class PosixctStamp {
 public:
  // Inside a guarded body: both values are protected until it returns.
  explicit PosixctStamp(const StringArg& tzone)
      : cls_(make_class()), tzone_(protect(Rf_ScalarString(tzone.charsxp()))) {}

  // Class first, then "tzone": the order R itself gives a new POSIXct.
  void apply(SEXP x) const {
    Rf_setAttrib(x, R_ClassSymbol, cls_);
    Rf_setAttrib(x, tzone_sym(), tzone_);
  }

 private:
  static SEXP make_class() {
    SEXP cls = protect(Rf_allocVector(STRSXP, 2));
    SET_STRING_ELT(cls, 0, Rf_mkChar("POSIXct"));
    SET_STRING_ELT(cls, 1, Rf_mkChar("POSIXt"));
    return cls;
  }
  static SEXP tzone_sym() {
    static SEXP sym = Rf_install("tzone");
    return sym;
  }

  SEXP cls_;
  SEXP tzone_;
};

// ---- one list of a span-set record ----------------------------------------

// The start and end accessors receive `size` and only one of the two lists,
// so they cannot use SpansetVectorView; this is its one-list counterpart, with
// the same checks and the same messages.
class SpansetPartView {
 public:
  SpansetPartView(const Integers& size, const Rcpp::List& list, const char* size_name,
                  const char* list_name)
      : items_(nullptr), sizes_(size.data()), n_(size.size()),
        size_name_(size_name), list_name_(list_name) {
    check_list_length(list, list_name_, n_, size_name_);
    items_ = list_items(list);
  }

  R_xlen_t length() const { return n_; }

  // NA_INTEGER or k >= 0.
  int size(R_xlen_t i) const {
    prefetch_items(items_, i + kPrefetchAhead, n_);
    return checked_size(sizes_, i, size_name_);
  }

  // The k values of element i (k from size(i), not NA). Checked even for an
  // empty element, so a record is judged the same way by every routine.
  const double* values(R_xlen_t i, int k) const {
    return checked_part(items_, list_name_, size_name_, i, k);
  }

 private:
  const SEXP* items_;
  const int* sizes_;
  R_xlen_t n_;
  const char* size_name_;
  const char* list_name_;
};

// ---- bounds ----------------------------------------------------------------

// First start (First = true) or last end (false) of every element; NA for NA
// and empty elements.
template <bool First>
SEXP spanset_point_impl(const Integers& size, const Rcpp::List& list,
                                       const StringArg& tzone) {
  const SpansetPartView view(size, list, kSpanset.size, First ? kSpanset.starts : kSpanset.ends);
  const PosixctStamp stamp(tzone);
  const R_xlen_t n = view.length();
  SEXP out = protect(Rf_allocVector(REALSXP, n));
  double* res = REAL(out);
  element_loop(n, [&](R_xlen_t i) {
    const int k = view.size(i);
    if (k == NA_INTEGER) {
      res[i] = NA_REAL;
      return;
    }
    const double* v = view.values(i, k);
    res[i] = k == 0 ? NA_REAL : (First ? v[0] : v[k - 1]);
  });
  stamp.apply(out);
  return out;
}

// Start (Start = true) or end of every normalised single-span element.
template <class View, bool Start>
SEXP scalar_point_impl(const View& view, const StringArg& tzone) {
  const PosixctStamp stamp(tzone);
  const R_xlen_t n = view.length();
  SEXP out = protect(Rf_allocVector(REALSXP, n));
  double* res = REAL(out);
  element_loop(n, [&](R_xlen_t i) {
    const ScalarView e = view.element(i);
    res[i] = Start ? e.start : e.end;  // NA_REAL for an NA element
  });
  stamp.apply(out);
  return out;
}

}  // namespace chronoset

#endif
