// Unnest: a span-set or interval vector as a long data frame, one row per
// span, keyed by the 1-based position of the element it came from.
#ifndef CHRONOSET_UNNEST_H
#define CHRONOSET_UNNEST_H

#include <Rcpp.h>
#include <climits>
#include <type_traits>

#include "accessors.h"
#include "chronoset_types.h"
#include "views.h"

namespace chronoset {

// Assembles the data frame from its finished columns; `size` is R_NilValue
// when the size column was not asked for.
SEXP make_unnest_frame(SEXP key, SEXP start, SEXP end, SEXP size, R_xlen_t rows);

[[noreturn]] void stop_too_many_rows(long long rows);

// Writes the rows of one element at a time, in order, into the columns.
template <bool WithSize, bool DropEmpty>
struct UnnestRows {
  double* key;
  double* start;
  double* end;
  int* size;
  R_xlen_t r;

  void add_row(double k, double s, double e, int sz) {
    key[r] = k;
    start[r] = s;
    end[r] = e;
    if (WithSize) size[r] = sz;
    ++r;
  }

  // An NA interval already carries NA bounds and an NA size.
  void add(double k, const ScalarView& e) { add_row(k, e.start, e.end, e.size); }

  void add(double k, const SetView& e) {
    if (e.is_na) {
      add_row(k, NA_REAL, NA_REAL, NA_INTEGER);
    } else if (e.size == 0) {
      if (!DropEmpty) add_row(k, NA_REAL, NA_REAL, 0);
    } else {
      // Elements hold few spans as a rule, so one plain loop over the row
      // beats a memcpy call per column.
      const R_xlen_t m = e.size;
      for (R_xlen_t j = 0; j < m; ++j) {
        key[r + j] = k;
        start[r + j] = e.starts[j];
        end[r + j] = e.ends[j];
        if (WithSize) size[r + j] = e.size;
      }
      r += m;
    }
  }
};

template <bool WithSize, bool DropEmpty, class View>
SEXP spanset_unnest_impl(const View& view, const StringArg& tzone) {
  constexpr bool kSingleSpan = std::is_same<typename View::element_type, ScalarView>::value;
  const R_xlen_t n = view.length();

  // Counting first lets every column be allocated once at its final length.
  // Reading (and so checking) each element here also means a record whose
  // sizes overstate its data fails before anything large is allocated.
  long long rows = 0;
  if constexpr (kSingleSpan) {
    rows = n;
  } else {
    for (R_xlen_t i = 0; i < n; ++i) {
      const auto e = view.element(i);
      add_work(work_of(e));
      if (e.is_na) {
        rows += 1;
      } else if (e.size == 0) {
        rows += DropEmpty ? 0 : 1;
      } else {
        rows += e.size;
      }
    }
  }
  // Compact row names hold the row count in an R integer.
  if (rows > INT_MAX) stop_too_many_rows(rows);
  const R_xlen_t nrow = static_cast<R_xlen_t>(rows);

  SEXP key = protect(Rf_allocVector(REALSXP, nrow));
  SEXP start = protect(Rf_allocVector(REALSXP, nrow));
  SEXP end = protect(Rf_allocVector(REALSXP, nrow));
  SEXP size = protect(Rf_allocVector(INTSXP, WithSize ? nrow : 0));

  UnnestRows<WithSize, DropEmpty> out{REAL(key), REAL(start), REAL(end), INTEGER(size), 0};
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto e = view.element(i);
    out.add(static_cast<double>(i) + 1, e);
    add_work(work_of(e));
  }

  const PosixctStamp stamp(tzone);
  stamp.apply(start);
  stamp.apply(end);
  return make_unnest_frame(key, start, end, WithSize ? size : R_NilValue, nrow);
}

}  // namespace chronoset

#endif
