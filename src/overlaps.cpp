#include "overlaps.h"

#include "accessors.h"
#include "buffer.h"
#include "squash.h"

namespace chronoset {

void stop_overlap_rows(long long rows) {
  stop("The result would have %lld rows, more than a data frame can hold.", rows);
}

void stop_overlap_length(const char* size_name, R_xlen_t n) {
  stop("`%s` has %lld elements, more than an integer position can address.", size_name,
       static_cast<long long>(n));
}

void sort_tagged(std::vector<TaggedSpan>& a) {
  auto less = [](const TaggedSpan& p, const TaggedSpan& q) { return p.start < q.start; };
  // Data sorted by time is common and costs one scan to recognise.
  if (std::is_sorted(a.begin(), a.end(), less)) return;
  if (a.size() < kRadixMin) {
    std::sort(a.begin(), a.end(), less);
    return;
  }
  std::vector<TaggedSpan>& tmp = scratch<TaggedSpan>();
  radix_sort_by_key(a.data(), a.size(), tmp, [](const TaggedSpan& x) { return x.start; });
  tmp = std::vector<TaggedSpan>();
}

void sort_doubles(std::vector<double>& a) {
  if (std::is_sorted(a.begin(), a.end())) return;
  if (a.size() < kRadixMin) {
    std::sort(a.begin(), a.end());
    return;
  }
  std::vector<double>& tmp = scratch<double>();
  radix_sort_by_key(a.data(), a.size(), tmp, [](double x) { return x; });
  tmp = std::vector<double>();
}

void collect_spans(const SpansetVectorView& view, bool hulls, bool skip_instants,
                   std::vector<TaggedSpan>& out, bool& multi) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.names.size, n);
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  multi = false;
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0) continue;
    const int k = e.size;
    bool bad = false;
    for (int j = 0; j < k; ++j) bad |= (e.starts[j] != e.starts[j]) | (e.ends[j] != e.ends[j]);
    if (bad) {
      for (int j = 0; j < k; ++j) {
        if (std::isnan(e.starts[j])) stop_nan_in_element(view.names.starts, i, j);
        if (std::isnan(e.ends[j])) stop_nan_in_element(view.names.ends, i, j);
      }
    }
    const int elt = static_cast<int>(i);
    if (hulls) {
      out.emplace_back(e.starts[0], e.ends[k - 1], elt);
      continue;
    }
    int kept = 0;
    for (int j = 0; j < k; ++j) {
      if (skip_instants && e.starts[j] == e.ends[j]) continue;
      out.emplace_back(e.starts[j], e.ends[j], elt);
      ++kept;
    }
    multi |= kept > 1;
  }
  sort_tagged(out);
}

}  // namespace chronoset

using namespace chronoset;

namespace {

enum OverlapType { kAny, kWithin, kContains, kEquals };
enum Multiple { kAll, kFirst, kLast, kAnyOne };

OverlapType parse_type(const StringArg& type) {
  if (type.equals("within")) return kWithin;
  if (type.equals("contains")) return kContains;
  if (type.equals("equals")) return kEquals;
  return kAny;
}

Multiple parse_multiple(const StringArg& multiple) {
  if (multiple.equals("first")) return kFirst;
  if (multiple.equals("last")) return kLast;
  if (multiple.equals("any")) return kAnyOne;
  return kAll;
}

// ---- where matches go ------------------------------------------------------
//
// `block` hands over many haystack positions, in increasing order, for one
// needle at once.

struct PairSink {
  std::vector<int>& needles;
  std::vector<int>& haystack;

  void emit(int i, int j) {
    needles.push_back(i);
    haystack.push_back(j);
  }
  void block(int i, const int* js, std::size_t m) {
    for (std::size_t k = 0; k < m; ++k) emit(i, js[k]);
  }
};

struct CountSink {
  int* counts;
  void emit(int i, int) { ++counts[i]; }
  void block(int i, const int*, std::size_t m) { counts[i] += static_cast<int>(m); }
};

// One match per needle: the smallest position, the largest, or whichever
// comes first (best starts at -1 for "none yet").
template <Multiple Mode>
struct BestSink {
  int* best;
  void emit(int i, int j) {
    int& b = best[i];
    if (Mode == kFirst) {
      if (b < 0 || j < b) b = j;
    } else if (Mode == kLast) {
      if (j > b) b = j;
    } else {
      if (b < 0) b = j;
    }
  }
  void block(int i, const int* js, std::size_t m) {
    if (m == 0) return;
    emit(i, js[0]);
    emit(i, js[m - 1]);
  }
};

// ---- finding the pairs -------------------------------------------------------

template <bool Closed>
struct IsWithin {
  bool operator()(const SetView& n, const SetView& h) const { return Within<Closed>()(n, h); }
};
template <bool Closed>
struct IsContaining {
  bool operator()(const SetView& n, const SetView& h) const { return Within<Closed>()(h, n); }
};
struct IsEqual {
  bool operator()(const SetView& n, const SetView& h) const { return same_element(n, h); }
};

struct Operands {
  const SpansetVectorView& x;
  const SpansetVectorView& y;
  std::vector<TaggedSpan>& xs;
  std::vector<TaggedSpan>& ys;
  std::vector<TaggedSpan>& x_active;
  std::vector<TaggedSpan>& y_active;
};

// Within, containment and equality each imply that the closed hulls of the
// two elements meet, whatever the bounds (an empty element is within nothing
// and contains nothing), so hull overlaps are the candidates and the
// element-wise test has the last word.
template <class Test, class Sink>
void verified_pairs(Operands& op, Test test, Sink& sink) {
  sweep_pairs<true>(op.xs, op.ys, op.x_active, op.y_active, [&](int i, int j) {
    if (test(op.x.element(i), op.y.element(j))) sink.emit(i, j);
  });
}

// Returns whether the same pair of elements may have been emitted more than
// once (a span-level sweep over elements with several spans).
template <class Sink>
bool find_pairs(Operands& op, OverlapType type, bool closed, Sink& sink) {
  bool x_multi = false, y_multi = false;
  if (type == kAny) {
    collect_spans(op.x, false, !closed, op.xs, x_multi);
    collect_spans(op.y, false, !closed, op.ys, y_multi);
    auto emit = [&sink](int i, int j) { sink.emit(i, j); };
    if (closed) {
      sweep_pairs<true>(op.xs, op.ys, op.x_active, op.y_active, emit);
    } else {
      sweep_pairs<false>(op.xs, op.ys, op.x_active, op.y_active, emit);
    }
    return x_multi || y_multi;
  }
  collect_spans(op.x, true, false, op.xs, x_multi);
  collect_spans(op.y, true, false, op.ys, y_multi);
  if (type == kWithin) {
    if (closed) verified_pairs(op, IsWithin<true>(), sink);
    else verified_pairs(op, IsWithin<false>(), sink);
  } else if (type == kContains) {
    if (closed) verified_pairs(op, IsContaining<true>(), sink);
    else verified_pairs(op, IsContaining<false>(), sink);
  } else {
    verified_pairs(op, IsEqual(), sink);
    // Empty elements have no hull; two of them are the same (empty) set.
    std::vector<int>& empty_y = scratch<int>();
    for (R_xlen_t j = 0; j < op.y.length(); ++j) {
      if (op.y.size(j) == 0) empty_y.push_back(static_cast<int>(j));
    }
    add_work(static_cast<std::size_t>(op.y.length()));
    if (!empty_y.empty()) {
      for (R_xlen_t i = 0; i < op.x.length(); ++i) {
        if (op.x.size(i) != 0) continue;
        sink.block(static_cast<int>(i), empty_y.data(), empty_y.size());
        add_work(empty_y.size());
      }
    }
  }
  return false;
}

// ---- results -----------------------------------------------------------------

SEXP make_pairs_frame(SEXP needles, SEXP haystack, R_xlen_t rows) {
  static const char* const names[] = {"needles", "haystack"};
  const SEXP columns[] = {needles, haystack};
  return make_data_frame(names, columns, 2, rows);
}

// Groups the pairs by needle, each group in haystack order and without
// repeats: `hay` gets the positions, `counts[i]` the group size, and group i
// starts where the sizes before it end.
void group_pairs(const PairSink& pairs, R_xlen_t n, bool dupes, std::vector<int>& hay,
                 std::vector<int>& counts) {
  const std::size_t k = pairs.needles.size();
  const int* pn = pairs.needles.data();
  const int* ph = pairs.haystack.data();
  std::vector<std::size_t>& next = scratch<std::size_t>();
  next.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::size_t p = 0; p < k; ++p) ++next[static_cast<std::size_t>(pn[p]) + 1];
  for (R_xlen_t i = 0; i < n; ++i) next[i + 1] += next[i];
  hay.resize(k);
  for (std::size_t p = 0; p < k; ++p) hay[next[pn[p]]++] = ph[p];
  add_work(2 * k + static_cast<std::size_t>(n));
  // next[i] is now where group i ends.
  counts.resize(static_cast<std::size_t>(n));
  int* h = hay.data();
  std::size_t lo = 0, out = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const std::size_t hi = next[i];
    const std::size_t m = hi - lo;
    if (m > 1) {
      if (m <= 16) {
        for (std::size_t a = lo + 1; a < hi; ++a) {
          const int v = h[a];
          std::size_t b = a;
          for (; b > lo && h[b - 1] > v; --b) h[b] = h[b - 1];
          h[b] = v;
        }
      } else {
        std::sort(h + lo, h + hi);
      }
    }
    // Groups are packed towards the front as repeats are dropped.
    std::size_t w = out;
    for (std::size_t a = lo; a < hi; ++a) {
      if (dupes && w > out && h[w - 1] == h[a]) continue;
      h[w++] = h[a];
    }
    counts[i] = static_cast<int>(w - out);
    out = w;
    lo = hi;
    add_work(1 + m);
  }
  hay.resize(out);
  next = std::vector<std::size_t>();  // called again for every compaction
}

// Could the span-level sweep meet the same pair of elements twice?
bool may_repeat(const Operands& op, OverlapType type) {
  if (type != kAny) return false;
  for (R_xlen_t i = 0; i < op.x.length(); ++i) {
    if (op.x.size(i) > 1) return true;
  }
  for (R_xlen_t j = 0; j < op.y.length(); ++j) {
    if (op.y.size(j) > 1) return true;
  }
  return false;
}

// Where elements have several spans, the sweep meets the same pair of
// elements once per pair of their spans: a busy timeline of 100,000 spans
// against 400 day-long elements is 40 million meetings for 400 pairs. A mark
// per haystack element (the needle of its latest pair) drops the repeats that
// come in a row, which is nearly all of them; the pairs kept are compacted to
// distinct ones whenever they outgrow twice what the last compaction left, so
// memory stays within a small multiple of the distinct pairs, the answer.
struct DistinctPairSink {
  PairSink pairs;
  int* last_needle;
  R_xlen_t n;
  std::vector<int>& hay;
  std::vector<int>& counts;
  std::size_t limit;

  void emit(int i, int j) {
    if (last_needle[j] == i) return;
    last_needle[j] = i;
    pairs.needles.push_back(i);
    pairs.haystack.push_back(j);
    if (pairs.needles.size() >= limit) compact();
  }
  void block(int i, const int* js, std::size_t m) {
    for (std::size_t k = 0; k < m; ++k) emit(i, js[k]);
  }

  // Leaves the distinct pairs grouped by needle in `hay` and `counts`, and
  // again as pairs.
  void finish() {
    group_pairs(pairs, n, true, hay, counts);
    std::size_t p = 0;
    pairs.needles.resize(hay.size());
    for (R_xlen_t i = 0; i < n; ++i) {
      for (int c = counts[i]; c > 0; --c) pairs.needles[p++] = static_cast<int>(i);
    }
    pairs.haystack.assign(hay.begin(), hay.end());
    add_work(hay.size() + static_cast<std::size_t>(n));
  }

  void compact() {
    finish();
    limit = std::max(limit, 2 * pairs.needles.size());
  }
};

DistinctPairSink distinct_pair_sink(const Operands& op) {
  std::vector<int>& last = scratch<int>();
  last.assign(static_cast<std::size_t>(op.y.length()), -1);
  const std::size_t base = std::max<std::size_t>(std::size_t(1) << 22, static_cast<std::size_t>(op.x.length()));
  return DistinctPairSink{PairSink{scratch<int>(), scratch<int>()}, last.data(), op.x.length(),
                          scratch<int>(), scratch<int>(), base};
}

SEXP locate_all(Operands& op, OverlapType type, bool closed, bool keep) {
  const R_xlen_t n = op.x.length();
  std::vector<int>& hay = scratch<int>();
  std::vector<int>& counts = scratch<int>();
  if (may_repeat(op, type)) {
    DistinctPairSink sink = distinct_pair_sink(op);
    find_pairs(op, type, closed, sink);
    op.x_active = std::vector<TaggedSpan>();
    op.y_active = std::vector<TaggedSpan>();
    op.xs = std::vector<TaggedSpan>();
    op.ys = std::vector<TaggedSpan>();
    group_pairs(sink.pairs, n, true, hay, counts);
  } else {
    PairSink pairs{scratch<int>(), scratch<int>()};
    const bool dupes = find_pairs(op, type, closed, pairs);
    // The sweep's lists are done with; their memory can go before the result's.
    op.x_active = std::vector<TaggedSpan>();
    op.y_active = std::vector<TaggedSpan>();
    op.xs = std::vector<TaggedSpan>();
    op.ys = std::vector<TaggedSpan>();
    group_pairs(pairs, n, dupes, hay, counts);
    pairs.needles = std::vector<int>();
    pairs.haystack = std::vector<int>();
  }

  long long rows = 0;
  for (R_xlen_t i = 0; i < n; ++i) rows += counts[i] > 0 ? counts[i] : (keep ? 1 : 0);
  if (rows > INT_MAX) stop_overlap_rows(rows);
  SEXP nd = protect(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(rows)));
  SEXP hs = protect(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(rows)));
  int* pn = INTEGER(nd);
  int* ph = INTEGER(hs);
  const int* h = hay.data();
  std::size_t r = 0, p = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int c = counts[i];
    if (c == 0) {
      if (keep) {
        pn[r] = static_cast<int>(i) + 1;
        ph[r++] = NA_INTEGER;
      }
      continue;
    }
    for (int a = 0; a < c; ++a) {
      pn[r] = static_cast<int>(i) + 1;
      ph[r++] = h[p++] + 1;
    }
  }
  add_work(r);
  return make_pairs_frame(nd, hs, static_cast<R_xlen_t>(rows));
}

template <Multiple Mode>
SEXP locate_one(Operands& op, OverlapType type, bool closed, bool keep) {
  const R_xlen_t n = op.x.length();
  std::vector<int>& best = scratch<int>();
  best.assign(static_cast<std::size_t>(n), -1);
  BestSink<Mode> sink{best.data()};
  find_pairs(op, type, closed, sink);
  R_xlen_t rows = 0;
  for (R_xlen_t i = 0; i < n; ++i) rows += (best[i] >= 0 || keep) ? 1 : 0;
  SEXP nd = protect(Rf_allocVector(INTSXP, rows));
  SEXP hs = protect(Rf_allocVector(INTSXP, rows));
  int* pn = INTEGER(nd);
  int* ph = INTEGER(hs);
  R_xlen_t r = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int b = best[i];
    if (b < 0 && !keep) continue;
    pn[r] = static_cast<int>(i) + 1;
    ph[r++] = b < 0 ? NA_INTEGER : b + 1;
  }
  add_work(static_cast<std::size_t>(n));
  return make_pairs_frame(nd, hs, rows);
}

// Counts per needle, NA for an NA needle.
SEXP count_pairs(Operands& op, OverlapType type, bool closed) {
  const R_xlen_t n = op.x.length();
  SEXP out = protect(Rf_allocVector(INTSXP, n));
  int* res = INTEGER(out);
  // Repeats can only arise from elements of several spans; without them the
  // sweep counts directly and no pair is stored.
  if (may_repeat(op, type)) {
    DistinctPairSink sink = distinct_pair_sink(op);
    find_pairs(op, type, closed, sink);
    group_pairs(sink.pairs, n, true, sink.hay, sink.counts);
    std::copy(sink.counts.begin(), sink.counts.end(), res);
  } else {
    std::fill(res, res + n, 0);
    CountSink sink{res};
    find_pairs(op, type, closed, sink);
  }
  for (R_xlen_t i = 0; i < n; ++i) {
    if (op.x.size(i) == NA_INTEGER) res[i] = NA_INTEGER;
  }
  return out;
}

SEXP detect_pairs(Operands& op, OverlapType type, bool closed) {
  const R_xlen_t n = op.x.length();
  std::vector<int>& best = scratch<int>();
  best.assign(static_cast<std::size_t>(n), -1);
  BestSink<kAnyOne> sink{best.data()};
  find_pairs(op, type, closed, sink);
  SEXP out = protect(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    res[i] = op.x.size(i) == NA_INTEGER ? NA_LOGICAL : static_cast<int>(best[i] >= 0);
  }
  return out;
}

// ---- splits and coverage -------------------------------------------------------

// Walks the distinct span ends of a vector in time order. At each moment t,
// `a` spans start and `b` end; the count of spans covering t itself is
// before + a, and the count on the stretch after t is before + a - b. Calls
// piece(start, end, count) for every piece covered by at least one span: a
// stretch between neighbouring moments, or the single moment t when spans
// both end and begin there (an instant does both), since t is then covered by
// more spans than the time on either side of it. With `merge`, neighbouring
// stretches of the same count are one piece.
template <bool Merge, class Piece>
void walk_pieces(const SpansetVectorView& view, Piece&& piece) {
  std::vector<double>& starts = scratch<double>();
  std::vector<double>& ends = scratch<double>();
  const R_xlen_t n = view.length();
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na) continue;
    for (int j = 0; j < e.size; ++j) {
      if (std::isnan(e.starts[j])) stop_nan_in_element(view.names.starts, i, j);
      if (std::isnan(e.ends[j])) stop_nan_in_element(view.names.ends, i, j);
      starts.push_back(e.starts[j]);
      ends.push_back(e.ends[j]);
    }
  }
  sort_doubles(starts);
  sort_doubles(ends);
  const std::size_t m = starts.size();
  std::size_t p = 0, q = 0;
  long long active = 0;
  double open_start = 0;
  long long open_count = 0;  // of the piece not yet closed; 0 when none
  std::size_t steps = 0;
  while (q < m) {
    // Every span ends at or after it starts, so ends run out last.
    const double t = (p < m && starts[p] <= ends[q]) ? starts[p] : ends[q];
    long long a = 0, b = 0;
    while (p < m && starts[p] == t) ++p, ++a;
    while (q < m && ends[q] == t) ++q, ++b;
    const long long at = active + a;
    const long long after = at - b;
    active = after;
    const bool moment = a > 0 && b > 0;
    if (moment || !Merge || after != open_count) {
      if (open_count > 0) piece(open_start, t, open_count);
      if (moment) piece(t, t, at);
      open_count = after;
      open_start = t;
    }
    if (++steps >= 4096) {
      add_work(steps);
      steps = 0;
    }
  }
}

SEXP spanset_splits(const SpansetVectorView& view) {
  std::vector<Span>& pieces = scratch<Span>();
  walk_pieces<false>(view, [&](double s, double e, long long) { pieces.emplace_back(s, e); });
  const std::size_t k = pieces.size();
  if (k > static_cast<std::size_t>(R_XLEN_T_MAX)) stop_overlap_rows(static_cast<long long>(k));
  SpansetBuffer out(static_cast<long long>(k), 1);
  for (std::size_t i = 0; i < k; ++i) {
    out.add_scalar_element(pieces[i].start, pieces[i].end);
    add_work(1);
  }
  return out.get_results();
}

SEXP spanset_coverage(const SpansetVectorView& view, const StringArg& tzone) {
  std::vector<Span>& pieces = scratch<Span>();
  std::vector<int>& counts = scratch<int>();
  walk_pieces<true>(view, [&](double s, double e, long long c) {
    pieces.emplace_back(s, e);
    counts.push_back(static_cast<int>(c));
  });
  const std::size_t k = pieces.size();
  if (k > static_cast<std::size_t>(INT_MAX)) stop_overlap_rows(static_cast<long long>(k));
  const R_xlen_t rows = static_cast<R_xlen_t>(k);
  SEXP start = protect(Rf_allocVector(REALSXP, rows));
  SEXP end = protect(Rf_allocVector(REALSXP, rows));
  SEXP count = protect(Rf_allocVector(INTSXP, rows));
  double* ps = REAL(start);
  double* pe = REAL(end);
  int* pc = INTEGER(count);
  for (std::size_t i = 0; i < k; ++i) {
    ps[i] = pieces[i].start;
    pe[i] = pieces[i].end;
    pc[i] = counts[i];
  }
  add_work(k);
  const PosixctStamp stamp(tzone);
  stamp.apply(start);
  stamp.apply(end);

  static const char* const names[] = {"start", "end", "count"};
  const SEXP columns[] = {start, end, count};
  return make_data_frame(names, columns, 3, static_cast<R_xlen_t>(rows));
}

Operands make_operands(const SpansetVectorView& x, const SpansetVectorView& y) {
  return Operands{x, y, scratch<TaggedSpan>(), scratch<TaggedSpan>(), scratch<TaggedSpan>(),
                  scratch<TaggedSpan>()};
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_overlaps_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                               Rcpp::List x_ends, chronoset::Integers y_size,
                                               Rcpp::List y_starts, Rcpp::List y_ends,
                                               chronoset::StringArg type,
                                               chronoset::StringArg bounds,
                                               chronoset::StringArg multiple,
                                               chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const SpansetVectorView x(x_size, x_starts, x_ends, kSpansetX);
    const SpansetVectorView y(y_size, y_starts, y_ends, kSpansetY);
    Operands op = make_operands(x, y);
    const OverlapType t = parse_type(type);
    const bool closed = bounds.equals("[]");
    const bool keep = keep_unmatched;
    switch (parse_multiple(multiple)) {
      case kFirst:
        return locate_one<kFirst>(op, t, closed, keep);
      case kLast:
        return locate_one<kLast>(op, t, closed, keep);
      case kAnyOne:
        return locate_one<kAnyOne>(op, t, closed, keep);
      default:
        return locate_all(op, t, closed, keep);
    }
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_spanset_count_overlaps_cpp(chronoset::Integers x_size,
                                                       Rcpp::List x_starts, Rcpp::List x_ends,
                                                       chronoset::Integers y_size,
                                                       Rcpp::List y_starts, Rcpp::List y_ends,
                                                       chronoset::StringArg type,
                                                       chronoset::StringArg bounds) {
  return Rcpp::IntegerVector(guarded([&]() -> SEXP {
    const SpansetVectorView x(x_size, x_starts, x_ends, kSpansetX);
    const SpansetVectorView y(y_size, y_starts, y_ends, kSpansetY);
    Operands op = make_operands(x, y);
    return count_pairs(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_detect_overlaps_cpp(chronoset::Integers x_size,
                                                        Rcpp::List x_starts, Rcpp::List x_ends,
                                                        chronoset::Integers y_size,
                                                        Rcpp::List y_starts, Rcpp::List y_ends,
                                                        chronoset::StringArg type,
                                                        chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    const SpansetVectorView x(x_size, x_starts, x_ends, kSpansetX);
    const SpansetVectorView y(y_size, y_starts, y_ends, kSpansetY);
    Operands op = make_operands(x, y);
    return detect_pairs(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_splits_cpp(chronoset::Integers size, Rcpp::List starts, Rcpp::List ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return spanset_splits(SpansetVectorView(size, starts, ends));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_coverage_cpp(chronoset::Integers size, Rcpp::List starts, Rcpp::List ends,
                                chronoset::StringArg tzone) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return spanset_coverage(SpansetVectorView(size, starts, ends), tzone);
  }));
}
