// Non-owning views over the R vectors that carry span sets, intervals,
// ranges and points, plus recycling and the shared element loop.
//
// Views borrow R memory for the length of one call and never copy span data.
// They do check the parts of the record contract that could otherwise make
// us read outside a vector (list lengths, list element types and lengths,
// negative sizes, short second vectors); those checks sit in the same read
// that fetches the element, so they cost a couple of compares per element.
#ifndef CHRONOSET_VIEWS_H
#define CHRONOSET_VIEWS_H

#include <Rcpp.h>

#include <cmath>
#include <cstdint>

#include "chronoset_types.h"
#include "entry.h"
#include "search.h"

namespace chronoset {

// One span, or NA. Never empty.
struct ScalarView {
  int size;
  double start;
  double end;
  bool is_na;

  static ScalarView na() { return ScalarView{NA_INTEGER, NA_REAL, NA_REAL, true}; }
};

// One span-set element: NA, empty (size 0) or `size` sorted spans.
struct SetView {
  int size;
  const double* starts;
  const double* ends;
  bool is_na;

  // Points its arrays at a static NA so that reading the first start or end of
  // an NA view yields NA rather than stray memory.
  static SetView na_view();
};

// ---- error reporting (cold, out of line) -----------------------------------

// Every error names the argument as the caller wrote it, with a 1-based index.
[[noreturn]] void stop_list_length(const char* list_name, R_xlen_t list_len,
                                   const char* size_name, R_xlen_t n);
[[noreturn]] void stop_negative_size(const char* size_name, R_xlen_t i, int k);
[[noreturn]] void stop_bad_part(const char* list_name, const char* size_name,
                                R_xlen_t i, SEXP part, int k);
[[noreturn]] void stop_second_too_short(const char* second_name, R_xlen_t len2,
                                        const char* first_name, R_xlen_t n);
[[noreturn]] void stop_lengths_differ(const char* x_name, R_xlen_t nx,
                                      const char* y_name, R_xlen_t ny);
[[noreturn]] void stop_flat_disagrees(const struct SpansetNames& nm, R_xlen_t i, int k,
                                      const double* start, const SEXP* starts, const SEXP* ends);

// A record part must have exactly as many elements as `size`.
inline void check_list_length(SEXP list, const char* list_name, R_xlen_t n, const char* size_name) {
  if (Rf_xlength(list) != n) stop_list_length(list_name, Rf_xlength(list), size_name, n);
}

// Size of element i with the sign checked: NA_INTEGER or k >= 0.
inline int checked_size(const int* sizes, R_xlen_t i, const char* size_name) {
  const int k = sizes[i];
  if (k < 0 && k != NA_INTEGER) stop_negative_size(size_name, i, k);
  return k;
}

// The values of an ALTREP double vector, read without writing to it.
const double* altrep_doubles(SEXP v);

// The entries of a record list, read in place.
inline const SEXP* list_items(SEXP list) { return static_cast<const SEXP*>(DATAPTR_RO(list)); }

// Elements of a record lie wherever R allocated them, so walking one is a
// chain of cache misses; fetching the vectors a few elements ahead overlaps
// them. The first cache line of a vector holds its header and first values.
constexpr R_xlen_t kPrefetchAhead = 16;
inline void prefetch_items(const SEXP* items, R_xlen_t j, R_xlen_t n) {
  if (j < n) __builtin_prefetch(items[j]);
}

// The k values of a non-NA element i in one list of a record, after checking
// that they are a double vector of exactly that length.
inline const double* checked_part(const SEXP* items, const char* list_name, const char* size_name,
                                  R_xlen_t i, int k) {
  SEXP v = items[i];
  if (TYPEOF(v) != REALSXP || XLENGTH(v) != k) stop_bad_part(list_name, size_name, i, v, k);
  if (ALTREP(v)) return altrep_doubles(v);
  return REAL_RO(v);
}

// Argument names for a span-set operand, e.g. {"x_size", "x_starts", "x_ends"};
// `start` and `end` name the flat fields of the class's compact record, and
// `record` the operand when it comes as one argument.
struct SpansetNames {
  const char* size;
  const char* starts;
  const char* ends;
  const char* start;
  const char* end;
  const char* record;
};
constexpr SpansetNames kSpanset{"size", "starts", "ends", "start", "end", "x"};
constexpr SpansetNames kSpansetX{"x_size", "x_starts", "x_ends", "x_start", "x_end", "x"};
constexpr SpansetNames kSpansetY{"y_size", "y_starts", "y_ends", "y_start", "y_end", "y"};


// Argument names for a two-vector operand (interval or range).
struct PairNames {
  const char* first;
  const char* second;
};
constexpr PairNames kIntvl{"start", "span"};
constexpr PairNames kIntvlX{"x_start", "x_span"};
constexpr PairNames kIntvlY{"y_start", "y_span"};
constexpr PairNames kRange{"start", "end"};

// ---- normalisation ---------------------------------------------------------
//
// std::isnan and std::isfinite rather than R's ISNAN and R_FINITE: in C++ code
// R maps those to out-of-line calls, which cost more than the rest of an
// interval relation put together. Any NaN, R's NA included, is missing.

// start + signed length -> (lo, hi). Opposite infinities would sum to NaN, so
// they are read as the whole time line.
inline ScalarView normalise_intvl(double st, double d) {
  if (std::isnan(st) || std::isnan(d)) return ScalarView::na();
  if (std::isfinite(d) || std::isfinite(st) || st == d) {
    const double e = st + d;
    if (d < 0) return ScalarView{1, e, st, false};
    return ScalarView{1, st, e, false};
  }
  return ScalarView{1, R_NegInf, R_PosInf, false};
}

inline ScalarView normalise_range(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return ScalarView::na();
  if (a > b) return ScalarView{1, b, a, false};
  return ScalarView{1, a, b, false};
}

// ---- vector views ----------------------------------------------------------

// Reads either layout: the three-part record, every element in the lists,
// or the class's compact one, where an element of at most one span sits in
// the flat `start` and `end` vectors and its SetView points into them. The
// layout is fixed per call, so the test of it in element() always goes the
// same way.
class SpansetVectorView {
 public:
  using element_type = SetView;

  const SEXP* starts;
  const SEXP* ends;
  const int* sizes;
  // The flat vectors of the compact layout; null for the three-part record.
  const double* start1;
  const double* end1;
  R_xlen_t n;
  SpansetNames names;

  // A shorter list would be read past its end; a longer one means the three
  // parts do not describe the same vector, so both are refused.
  SpansetVectorView(const Integers& size, const Rcpp::List& starts_, const Rcpp::List& ends_,
                    SpansetNames nm = kSpanset)
      : starts(nullptr), ends(nullptr), sizes(size.data()), start1(nullptr), end1(nullptr),
        n(size.size()), names(nm) {
    check_list_length(starts_, names.starts, n, names.size);
    check_list_length(ends_, names.ends, n, names.size);
    starts = list_items(starts_);
    ends = list_items(ends_);
  }

  // A record passed as one argument, in either layout. Only inside a guarded
  // body: a part that needs converting is converted into the call's memory.
  explicit SpansetVectorView(const SpansetArg& rec, SpansetNames nm = kSpanset);

  bool compact() const { return start1 != nullptr; }
  R_xlen_t length() const { return n; }
  const char* length_name() const { return names.size; }
  int size(R_xlen_t i) const { return sizes[i]; }

  SetView element(R_xlen_t i) const {
    prefetch_items(starts, i + kPrefetchAhead, n);
    prefetch_items(ends, i + kPrefetchAhead, n);
    const int k = checked_size(sizes, i, names.size);
    if (k == NA_INTEGER) return SetView::na_view();
    if (start1 != nullptr) {
      // One place per element: flat for none or one span, the lists for more.
      const bool flat_na = std::isnan(start1[i]) && std::isnan(end1[i]);
      if (k <= 1) {
        if (starts[i] != R_NilValue || ends[i] != R_NilValue || (k == 1) == flat_na ||
            (k == 1 && (std::isnan(start1[i]) || std::isnan(end1[i])))) {
          stop_flat_disagrees(names, i, k, start1, starts, ends);
        }
        return SetView{k, start1 + i, end1 + i, false};
      }
      if (!flat_na) stop_flat_disagrees(names, i, k, start1, starts, ends);
    }
    return SetView{k, checked_part(starts, names.starts, names.size, i, k),
                   checked_part(ends, names.ends, names.size, i, k), false};
  }
};

class IntvlVectorView {
 public:
  using element_type = ScalarView;

  const double* starts;
  const double* spans;
  R_xlen_t n;
  PairNames names;

  IntvlVectorView(const Doubles& start, const Doubles& span,
                  PairNames nm = kIntvl)
      : starts(start.data()), spans(span.data()), n(start.size()), names(nm) {
    if (span.size() < n) stop_second_too_short(nm.second, span.size(), nm.first, n);
  }

  R_xlen_t length() const { return n; }
  const char* length_name() const { return names.first; }
  int size(R_xlen_t i) const { return (std::isnan(starts[i]) || std::isnan(spans[i])) ? NA_INTEGER : 1; }
  ScalarView element(R_xlen_t i) const { return normalise_intvl(starts[i], spans[i]); }
};

class RangeVectorView {
 public:
  using element_type = ScalarView;

  const double* starts;
  const double* ends;
  R_xlen_t n;
  PairNames names;

  RangeVectorView(const Doubles& start, const Doubles& end,
                  PairNames nm = kRange)
      : starts(start.data()), ends(end.data()), n(start.size()), names(nm) {
    if (end.size() < n) stop_second_too_short(nm.second, end.size(), nm.first, n);
  }

  R_xlen_t length() const { return n; }
  const char* length_name() const { return names.first; }
  int size(R_xlen_t i) const { return (std::isnan(starts[i]) || std::isnan(ends[i])) ? NA_INTEGER : 1; }
  ScalarView element(R_xlen_t i) const { return normalise_range(starts[i], ends[i]); }
};

class PointVectorView {
 public:
  using element_type = ScalarView;

  const double* points;
  R_xlen_t n;
  const char* name;

  explicit PointVectorView(const Doubles& x) : points(x.data()), n(x.size()), name("x") {}
  PointVectorView(const double* p, R_xlen_t len, const char* nm) : points(p), n(len), name(nm) {}

  R_xlen_t length() const { return n; }
  const char* length_name() const { return name; }
  int size(R_xlen_t i) const { return std::isnan(points[i]) ? NA_INTEGER : 1; }
  ScalarView element(R_xlen_t i) const {
    const double p = points[i];
    if (std::isnan(p)) return ScalarView::na();
    return ScalarView{1, p, p, false};
  }
};

// ---- recycling -------------------------------------------------------------

// Element 0 of a length-one operand, read (and validated, and normalised) once
// and then handed out for every index.
template <class View, class ElementView = typename View::element_type>
struct Recycled {
  using element_type = ElementView;

  ElementView value;

  explicit Recycled(const View& view) : value(view.element(0)) {}

  R_xlen_t length() const { return 1; }
  ElementView element(R_xlen_t) const { return value; }
  int size(R_xlen_t) const { return value.size; }
};

// Result length of a two-operand routine: 0 if either is 0, else the larger.
// Lengths that differ with neither being 1 would make the paired loop read
// past the shorter operand, so they are an error.
template <class X, class Y>
R_xlen_t common_length(const X& x, const Y& y) {
  const R_xlen_t nx = x.length(), ny = y.length();
  if (nx == 0 || ny == 0) return 0;
  if (nx != ny && nx != 1 && ny != 1) stop_lengths_differ(x.length_name(), nx, y.length_name(), ny);
  return nx > ny ? nx : ny;
}

// Runs `run(x', y', n)` with a length-one operand replaced by its Recycled
// element (x first when both have length one). Each case is its own
// instantiation, so the loops carry no per-index recycling test.
template <class X, class Y, class Run>
decltype(auto) with_recycling(const X& x, const Y& y, R_xlen_t n, Run&& run) {
  if (x.length() == 1) return run(Recycled<X>(x), y, n);
  if (y.length() == 1) return run(x, Recycled<Y>(y), n);
  return run(x, y, n);
}

// ---- the element loop ------------------------------------------------------

// What reading an element costs, in units of interrupt-poll work.
inline std::size_t work_of(const ScalarView&) { return 1; }
inline std::size_t work_of(const SetView& e) {
  return e.is_na ? 1 : 1 + static_cast<std::size_t>(e.size);
}

// What one pair of elements costs. A pair of very uneven sizes is searched
// (search.h), so counting every span of the longer one would poll for an
// interrupt every few pairs at a cost that shows beside the search itself;
// it counts the shorter one per step of a search, and enough of the longer
// one that a pair whose result copies it still polls within milliseconds.
template <class A, class B>
inline std::size_t pair_work(const A& x, const B& y) {
  const std::size_t a = work_of(x), b = work_of(y);
  const std::size_t lo = a < b ? a : b, hi = a < b ? b : a;
  if (hi / kSearchRatio > lo) return 32 * lo + hi / 64;
  return a + b;
}

// Loops whose elements cost about the same; loops over span sets account for
// their spans themselves (work_of).
template <class Body>
inline void element_loop(R_xlen_t n, Body&& body) {
  for (R_xlen_t i = 0; i < n; ++i) {
    body(i);
    add_work(1);
  }
}

}  // namespace chronoset

#endif
