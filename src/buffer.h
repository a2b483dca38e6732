// SpansetBuffer: assembles a span-set record one element at a time, in index
// order, straight into the R vectors of the result.
#ifndef CHRONOSET_BUFFER_H
#define CHRONOSET_BUFFER_H

#include <Rcpp.h>
#include <climits>
#include <cstring>
#include <vector>

#include "entry.h"
#include "views.h"

namespace chronoset {

[[noreturn]] void stop_too_many_spans(long long count);

// Lives inside a guarded body: its R vectors are on the protect stack and its
// pending spans in the call's scratch, so a long jump leaves nothing behind.
//
// It writes the layout the call asked for (Scope::compact()): the three-part
// record, every element a pair of vectors in two lists, or the span-set
// class's compact one, where an element of no or one span takes no vector
// of its own: its span (NA for none) goes into the flat `start` and `end`
// vectors and the lists hold NULL. Elements of two or more spans are lists in
// both. The lists are made only when such an element comes; a result without
// one has a single list of NULL for both fields, so a million one-span
// results cost four R vectors, not two million.
class SpansetBuffer {
 public:
  SEXP size;
  SEXP starts;
  SEXP ends;
  SEXP start1;  // compact layout only, else R_NilValue
  SEXP end1;
  int* sizes;
  double* flat_s;
  double* flat_e;
  long long count;
  R_xlen_t n_;
  std::vector<double>& pending_starts;
  std::vector<double>& pending_ends;
  // Every empty element of a three-part record refers to this one
  // zero-length vector, as rep(list(double()), n) would: R copies a shared
  // value before any change, and an empty vector has nothing to change.
  SEXP empty;
  bool compact;

  SpansetBuffer(long long n, int reserve)
      : size(protect(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(n)))),
        starts(R_NilValue),
        ends(R_NilValue),
        start1(R_NilValue),
        end1(R_NilValue),
        sizes(INTEGER(size)),
        flat_s(nullptr),
        flat_e(nullptr),
        count(0),
        n_(static_cast<R_xlen_t>(n)),
        pending_starts(scratch<double>()),
        pending_ends(scratch<double>()),
        empty(R_NilValue),
        compact(Scope::current().compact()) {
    if (compact) {
      start1 = protect(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n)));
      end1 = protect(Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n)));
      flat_s = REAL(start1);
      flat_e = REAL(end1);
    } else {
      make_lists();
      empty = protect(Rf_allocVector(REALSXP, 0));
    }
    pending_starts.reserve(reserve);
    pending_ends.reserve(reserve);
  }

  SpansetBuffer(const SpansetBuffer&) = delete;
  SpansetBuffer& operator=(const SpansetBuffer&) = delete;

  void add_na_element() {
    // The lists were created full of NULL, so NA needs only its size.
    const R_xlen_t i = static_cast<R_xlen_t>(count++);
    sizes[i] = NA_INTEGER;
    if (compact) flat_s[i] = flat_e[i] = NA_REAL;
  }

  void add_empty_element() {
    const R_xlen_t i = static_cast<R_xlen_t>(count++);
    sizes[i] = 0;
    if (compact) {
      flat_s[i] = flat_e[i] = NA_REAL;
      return;
    }
    SET_VECTOR_ELT(starts, i, empty);
    SET_VECTOR_ELT(ends, i, empty);
  }

  // One span, the commonest result of interval operations: flat, or R's own
  // scalar constructor, which fills the value without a separate
  // data-pointer call.
  void add_scalar_element(double start, double end) {
    const R_xlen_t i = static_cast<R_xlen_t>(count++);
    sizes[i] = 1;
    if (compact) {
      flat_s[i] = start;
      flat_e[i] = end;
      return;
    }
    SET_VECTOR_ELT(starts, i, Rf_ScalarReal(start));
    SET_VECTOR_ELT(ends, i, Rf_ScalarReal(end));
  }

  void add_inf_element() { add_scalar_element(R_NegInf, R_PosInf); }

  void add_set_element(const SetView& set) { put(set.size, set.starts, set.ends); }

  void add_set_element(const ScalarView& span) { add_scalar_element(span.start, span.end); }

  void add_span(double start, double end) {
    pending_starts.push_back(start);
    pending_ends.push_back(end);
  }

  // For spans arriving in order of start: one that overlaps or touches the
  // last pending span extends it instead, so the element comes out with its
  // spans disjoint and apart.
  void join_span(double start, double end) {
    if (!pending_ends.empty() && start <= pending_ends.back()) {
      if (end > pending_ends.back()) pending_ends.back() = end;
      return;
    }
    add_span(start, end);
  }

  void finish_element() {
    const std::size_t k = pending_starts.size();
    if (k > static_cast<std::size_t>(INT_MAX)) stop_too_many_spans(static_cast<long long>(k));
    put(static_cast<int>(k), pending_starts.data(), pending_ends.data());
    pending_starts.clear();
    pending_ends.clear();
  }

  // For builders that know an element's span count before they compute its
  // spans: the element's vectors at that count, written in place, which
  // spares staging every span and copying it. `close_element()` takes the
  // count actually written, which spans joined on the way make smaller.
  void open_element(int k, double*& s, double*& e) {
    const R_xlen_t i = static_cast<R_xlen_t>(count);
    sizes[i] = k;
    if (compact) {
      flat_s[i] = flat_e[i] = NA_REAL;
      if (k <= 1) {
        // Written straight into the flat slot; NA again if nothing is.
        s = flat_s + i;
        e = flat_e + i;
        return;
      }
    }
    if (starts == R_NilValue) make_lists();
    // Each new vector is stored in its list before the next allocation, so
    // it is reachable from a protected object whenever the collector runs.
    SEXP vs = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(starts, i, vs);
    SEXP ve = Rf_allocVector(REALSXP, k);
    SET_VECTOR_ELT(ends, i, ve);
    s = REAL(vs);
    e = REAL(ve);
  }

  void close_element(int used) {
    const R_xlen_t i = static_cast<R_xlen_t>(count);
    const int opened = sizes[i];
    if (used < opened) {
      sizes[i] = used;
      if (compact && used <= 1) {
        // Opened in the lists (more than one span) or flat (one).
        if (opened > 1) {
          if (used == 1) {
            flat_s[i] = REAL(VECTOR_ELT(starts, i))[0];
            flat_e[i] = REAL(VECTOR_ELT(ends, i))[0];
          }
          SET_VECTOR_ELT(starts, i, R_NilValue);
          SET_VECTOR_ELT(ends, i, R_NilValue);
        }
        if (used == 0) flat_s[i] = flat_e[i] = NA_REAL;
      } else if (used == 0) {
        SET_VECTOR_ELT(starts, i, empty);
        SET_VECTOR_ELT(ends, i, empty);
      } else {
        // Each long vector stays in its list, and so reachable, until its
        // short copy is filled and takes its place.
        shorten(starts, i, used);
        shorten(ends, i, used);
      }
    }
    ++count;
  }

  // An opened element that turns out missing.
  void close_element_na() {
    const R_xlen_t i = static_cast<R_xlen_t>(count);
    if (starts != R_NilValue) {
      SET_VECTOR_ELT(starts, i, R_NilValue);
      SET_VECTOR_ELT(ends, i, R_NilValue);
    }
    add_na_element();
  }

  SEXP get_results() const;

 private:
  void make_lists() {
    starts = protect(Rf_allocVector(VECSXP, n_));
    ends = protect(Rf_allocVector(VECSXP, n_));
  }

  static void shorten(SEXP list, R_xlen_t i, int used) {
    SEXP v = Rf_allocVector(REALSXP, used);
    std::memcpy(REAL(v), REAL(VECTOR_ELT(list, i)), sizeof(double) * used);
    SET_VECTOR_ELT(list, i, v);
  }

  void put(int k, const double* s, const double* e) {
    if (k <= 1) {
      if (k == 0) {
        add_empty_element();
      } else {
        add_scalar_element(s[0], e[0]);
      }
      return;
    }
    double* ps;
    double* pe;
    open_element(k, ps, pe);
    std::memcpy(ps, s, sizeof(double) * k);
    std::memcpy(pe, e, sizeof(double) * k);
    ++count;
  }
};

// The record of a one-element result with its k spans already known, in the
// call's layout: `fill(starts, ends)` writes them.
template <class Fill>
SEXP one_element_record(int k, Fill&& fill) {
  SpansetBuffer out(1, 0);
  double* s;
  double* e;
  out.open_element(k, s, e);
  fill(s, e);
  out.close_element(k);
  return out.get_results();
}

// Named list "size", "starts", "ends" over the three parts, shared not copied.
// These, like everything a guarded body builds, return protected objects.
SEXP make_record(SEXP size, SEXP starts, SEXP ends);
// The compact layout's five fields, named as the span-set class names them.
SEXP make_compact_record(SEXP size, SEXP start, SEXP end, SEXP starts, SEXP ends);

// A data frame of `ncol` finished columns of `rows` rows each, with compact
// row names c(NA, -rows), as as.data.frame() would make it.
SEXP make_data_frame(const char* const* names, const SEXP* columns, int ncol, R_xlen_t rows);

SEXP spanset_result_empty();
SEXP spanset_result_na();
SEXP spanset_result_hole();

}  // namespace chronoset

#endif
