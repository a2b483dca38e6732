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

SEXP make_pairs_frame(SEXP needles, SEXP haystack, R_xlen_t rows) {
  static const char* const names[] = {"needles", "haystack"};
  const SEXP columns[] = {needles, haystack};
  return make_data_frame(names, columns, 2, rows);
}

SEXP grouped_pairs_frame(const std::vector<int>& hay, const std::vector<int>& counts, R_xlen_t n,
                         bool keep) {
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

SEXP best_pairs_frame(const std::vector<int>& best, R_xlen_t n, bool keep) {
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

void gather_spans(const SpansetVectorView& view, bool hulls, bool skip_instants,
                  std::vector<TaggedSpan>& out, bool& multi) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.names.size, n);
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  multi = false;
  // One-span elements of the class's flat layout, where both lists are the
  // one list of NULL a flat result shares, are read straight from the flat
  // fields; anything else goes through the view and its checks.
  const bool flat = view.compact() && view.starts == view.ends;
  const int* sizes = view.sizes;
  for (R_xlen_t i = 0; i < n; ++i) {
    if (flat && sizes[i] == 1 && view.starts[i] == R_NilValue && !std::isnan(view.start1[i]) &&
        !std::isnan(view.end1[i])) {
      const double s = view.start1[i], e = view.end1[i];
      if (!(skip_instants && !hulls && s == e)) out.emplace_back(s, e, static_cast<int>(i));
      continue;
    }
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0) continue;
    const int k = e.size;
    check_no_nan(e, i, view.names);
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
  add_work(static_cast<std::size_t>(n));
}

void collect_spans(const SpansetVectorView& view, bool hulls, bool skip_instants,
                   std::vector<TaggedSpan>& out, bool& multi) {
  gather_spans(view, hulls, skip_instants, out, multi);
  sort_tagged(out);
}

}  // namespace chronoset

using namespace chronoset;

namespace {

enum OverlapType { kAny, kWithin, kContains, kEquals, kStarts, kEnds };
enum Multiple { kAll, kFirst, kLast, kAnyOne };

OverlapType parse_type(const StringArg& type) {
  if (type.equals("within")) return kWithin;
  if (type.equals("contains")) return kContains;
  if (type.equals("equals")) return kEquals;
  if (type.equals("starts")) return kStarts;
  if (type.equals("ends")) return kEnds;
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

// Which pairs a join reports. Between two vectors, every pair. Within one
// vector (a self-join), never an element with itself, and either every other
// element (kSelfOthers: counts, detection) or each unordered pair once
// (kSelfUnique: listed pairs), as (i, j) with i < j when the relation holds
// both ways.
enum PairMode { kTwoSided, kSelfOthers, kSelfUnique };

// In a self-join `y` is `x` and `ys` stays empty: the one span list is swept
// against itself.
struct Operands {
  const SpansetVectorView& x;
  const SpansetVectorView& y;
  std::vector<TaggedSpan>& xs;
  std::vector<TaggedSpan>& ys;
  std::vector<TaggedSpan>& x_active;
  std::vector<TaggedSpan>& y_active;
  KeyGroups keys;
  // Spans up to max_gap apart meet; a pair must share at least min_overlap
  // seconds. At most one of them is above 0.
  double max_gap;
  double min_overlap;
};

// A pair of a self-join found once in no particular order, with whether p
// relates to q (forward) and q to p (backward).
template <PairMode Mode, class Sink>
inline void emit_oriented(Sink& sink, int p, int q, bool forward, bool backward) {
  if (Mode == kSelfUnique) {
    if (forward && backward) {
      sink.emit(p < q ? p : q, p < q ? q : p);
    } else if (forward) {
      sink.emit(p, q);
    } else if (backward) {
      sink.emit(q, p);
    }
  } else {
    if (forward) sink.emit(p, q);
    if (backward) sink.emit(q, p);
  }
}

// Calls run(a, na, b, nb) for the spans of each key group of the two sides,
// or once for the whole lists when the join is not grouped. The sweep itself
// stays the same either way: grouping only narrows what it sees.
template <PairMode Mode, class Run>
void for_each_run(Operands& op, Run&& run) {
  const bool self = Mode != kTwoSided;
  if (!op.keys.grouped) {
    if (self) {
      run(op.xs.data(), op.xs.size(), op.xs.data(), op.xs.size());
    } else {
      run(op.xs.data(), op.xs.size(), op.ys.data(), op.ys.size());
    }
    return;
  }
  const int groups = op.keys.count;
  std::vector<std::size_t>& xo = scratch<std::size_t>();
  order_by_group(op.xs, op.keys.x, groups, xo);
  const TaggedSpan* xs = op.xs.data();
  if (self) {
    for (int g = 0; g < groups; ++g) {
      const std::size_t na = xo[g + 1] - xo[g];
      if (na > 1) run(xs + xo[g], na, xs + xo[g], na);
    }
  } else {
    std::vector<std::size_t>& yo = scratch<std::size_t>();
    order_by_group(op.ys, op.keys.y, groups, yo);
    const TaggedSpan* ys = op.ys.data();
    for (int g = 0; g < groups; ++g) {
      const std::size_t na = xo[g + 1] - xo[g], nb = yo[g + 1] - yo[g];
      if (na > 0 && nb > 0) run(xs + xo[g], na, ys + yo[g], nb);
    }
  }
  add_work(static_cast<std::size_t>(groups));
}

// found(i, j) for every pair of overlapping spans: needle and haystack
// element between two vectors; the two elements, unordered, in a self-join.
template <PairMode Mode, class IsAlive, class Found>
void sweep_runs_with(Operands& op, IsAlive alive, Found&& found) {
  for_each_run<Mode>(op, [&](const TaggedSpan* a, std::size_t na, const TaggedSpan* b,
                             std::size_t nb) {
    if (Mode == kTwoSided) {
      sweep_pairs_with(alive, a, na, b, nb, op.x_active, op.y_active, found);
    } else {
      sweep_self_with(alive, a, na, op.x_active, found);
    }
  });
}

template <PairMode Mode, class IsAlive, class Keep, class Found>
void sweep_runs_keep(Operands& op, IsAlive alive, Keep keep, Found&& found) {
  for_each_run<Mode>(op, [&](const TaggedSpan* a, std::size_t na, const TaggedSpan* b,
                             std::size_t nb) {
    if (Mode == kTwoSided) {
      sweep_pairs_keep(alive, keep, a, na, b, nb, op.x_active, op.y_active, found);
    } else {
      sweep_self_keep(alive, keep, a, na, op.x_active, found);
    }
  });
}

template <PairMode Mode, bool Closed, class Found>
void sweep_runs(Operands& op, Found&& found) {
  sweep_runs_with<Mode>(op, Alive<Closed>(), found);
}

// Within, containment and equality each imply that the closed hulls of the
// two elements meet, whatever the bounds (an empty element is within nothing
// and contains nothing), so hull overlaps are the candidates and the
// element-wise test has the last word.
template <PairMode Mode, class Test, class Sink>
void verified_pairs(Operands& op, Test test, Sink& sink) {
  sweep_runs<Mode, true>(op, [&](int i, int j) {
    if (Mode == kTwoSided) {
      if (test(op.x.element(i), op.y.element(j))) sink.emit(i, j);
    } else {
      const SetView p = op.x.element(i), q = op.x.element(j);
      emit_oriented<Mode>(sink, i, j, test(p, q), test(q, p));
    }
  });
}

// Empty elements have no hull, and two of them are the same (empty) set: each
// empty needle equals every empty haystack element of its key group.
template <PairMode Mode, class Sink>
void pair_empties(Operands& op, Sink& sink) {
  const bool grouped = op.keys.grouped;
  const int groups = grouped ? op.keys.count : 1;
  const int* y_group = Mode == kTwoSided ? op.keys.y : op.keys.x;
  std::vector<int>& empty_y = scratch<int>();
  std::vector<std::size_t>& at = scratch<std::size_t>();
  at.assign(static_cast<std::size_t>(groups) + 1, 0);
  const R_xlen_t ny = op.y.length();
  for (R_xlen_t j = 0; j < ny; ++j) {
    if (op.y.size(j) == 0) {
      empty_y.push_back(static_cast<int>(j));
      ++at[(grouped ? y_group[j] : 0) + 1];
    }
  }
  add_work(static_cast<std::size_t>(ny));
  if (empty_y.empty()) return;
  for (int g = 0; g < groups; ++g) at[g + 1] += at[g];
  // Bucketed by group, each bucket in increasing position.
  std::vector<int>& bucketed = scratch<int>();
  bucketed.resize(empty_y.size());
  {
    std::vector<std::size_t>& next = scratch<std::size_t>();
    next.assign(at.begin(), at.end() - 1);
    for (int j : empty_y) bucketed[next[grouped ? y_group[j] : 0]++] = j;
  }
  const int* e = bucketed.data();
  const R_xlen_t nx = op.x.length();
  for (R_xlen_t i = 0; i < nx; ++i) {
    if (op.x.size(i) != 0) continue;
    const int g = grouped ? op.keys.x[i] : 0;
    const std::size_t lo = at[g], hi = at[g + 1];
    const int me = static_cast<int>(i);
    if (Mode == kTwoSided) {
      sink.block(me, e + lo, hi - lo);
    } else {
      // The element itself is in its own bucket; only the others pair with it.
      const std::size_t k = static_cast<std::size_t>(std::lower_bound(e + lo, e + hi, me) - e);
      if (Mode == kSelfOthers) sink.block(me, e + lo, k - lo);
      sink.block(me, e + k + 1, hi - k - 1);
    }
    add_work(1 + hi - lo);
  }
}

// A relation that must also share at least `min` seconds.
template <class Test>
struct SharesAtLeast {
  Test test;
  double min;
  bool operator()(const SetView& n, const SetView& h) const {
    return shared_time(n, h) >= min && test(n, h);
  }
};
struct AnyTime {
  bool operator()(const SetView&, const SetView&) const { return true; }
};
struct OverlapsOpen {
  bool operator()(const SetView& n, const SetView& h) const { return Overlaps<false>()(n, h); }
};

// Has every element of both sides at most one span?
bool one_span_each(const Operands& op) {
  for (R_xlen_t i = 0; i < op.x.length(); ++i) {
    if (op.x.size(i) > 1) return false;
  }
  for (R_xlen_t j = 0; j < op.y.length(); ++j) {
    if (op.y.size(j) > 1) return false;
  }
  add_work(static_cast<std::size_t>(op.x.length() + op.y.length()));
  return true;
}

template <PairMode Mode, class Test, class Sink>
void verified(Operands& op, Test test, Sink& sink) {
  if (op.min_overlap > 0) {
    verified_pairs<Mode>(op, SharesAtLeast<Test>{test, op.min_overlap}, sink);
  } else {
    verified_pairs<Mode>(op, test, sink);
  }
}

// "starts" and "ends": an equi-join on each element's first start (or last
// end), then the relation's own test. Two elements with the same first start
// both hold that moment, so under closed bounds they always meet; under open
// bounds they must share more than a moment.
template <PairMode Mode, class Test, class Sink>
void same_edge_pairs(Operands& op, bool ends, Test test, Sink& sink) {
  const bool self = Mode != kTwoSided;
  bool multi = false;
  auto keyed = [&](const SpansetVectorView& view, std::vector<TaggedSpan>& out) {
    gather_spans(view, true, false, out, multi);
    if (ends) {
      for (TaggedSpan& t : out) t.start = t.end;
    }
    sort_tagged(out);
  };
  keyed(op.x, op.xs);
  if (!self) keyed(op.y, op.ys);
  for_each_run<Mode>(op, [&](const TaggedSpan* a, std::size_t na, const TaggedSpan* b,
                             std::size_t nb) {
    std::size_t i = 0, j = 0;
    if (Mode == kTwoSided) {
      while (i < na && j < nb) {
        if (a[i].start < b[j].start) {
          ++i;
        } else if (b[j].start < a[i].start) {
          ++j;
        } else {
          const double key = a[i].start;
          std::size_t ie = i, je = j;
          while (ie < na && a[ie].start == key) ++ie;
          while (je < nb && b[je].start == key) ++je;
          for (std::size_t p = i; p < ie; ++p) {
            const SetView e = op.x.element(a[p].elt);
            for (std::size_t q = j; q < je; ++q) {
              if (test(e, op.y.element(b[q].elt))) sink.emit(a[p].elt, b[q].elt);
            }
          }
          add_work((ie - i) * (je - j));
          i = ie;
          j = je;
        }
      }
      add_work(na + nb);
    } else {
      while (i < na) {
        std::size_t ie = i + 1;
        while (ie < na && a[ie].start == a[i].start) ++ie;
        for (std::size_t p = i; p < ie; ++p) {
          const SetView e = op.x.element(a[p].elt);
          for (std::size_t q = p + 1; q < ie; ++q) {
            const bool ok = test(e, op.x.element(a[q].elt));
            emit_oriented<Mode>(sink, a[p].elt, a[q].elt, ok, ok);
          }
        }
        add_work((ie - i) * (ie - i));
        i = ie;
      }
    }
  });
}

template <PairMode Mode, class Test, class Sink>
void same_edge(Operands& op, bool ends, Test test, Sink& sink) {
  if (op.min_overlap > 0) {
    same_edge_pairs<Mode>(op, ends, SharesAtLeast<Test>{test, op.min_overlap}, sink);
  } else {
    same_edge_pairs<Mode>(op, ends, test, sink);
  }
}

// Returns whether the same pair of elements may have been emitted more than
// once (a span-level sweep over elements with several spans).
template <PairMode Mode, class Sink>
bool find_pairs(Operands& op, OverlapType type, bool closed, Sink& sink) {
  const bool self = Mode != kTwoSided;
  bool x_multi = false, y_multi = false;
  if (type == kAny && op.min_overlap > 0) {
    // Time shared by whole elements, summed over their spans: candidates
    // from the hulls, each measured once. Elements of one span each share
    // what their spans share, which the sweep measures itself.
    collect_spans(op.x, true, false, op.xs, x_multi);
    if (!self) collect_spans(op.y, true, false, op.ys, y_multi);
    if (!one_span_each(op)) {
      verified<Mode>(op, AnyTime(), sink);
      return false;
    }
    sweep_runs_keep<Mode>(op, AliveShared{op.min_overlap}, KeepShared{op.min_overlap},
                          [&sink](int i, int j) {
                            if (Mode == kTwoSided) {
                              sink.emit(i, j);
                            } else if (i != j) {
                              emit_oriented<Mode>(sink, i, j, true, true);
                            }
                          });
    return false;
  }
  if (type == kAny) {
    const double gap = op.max_gap;
    collect_spans(op.x, false, !closed && gap == 0, op.xs, x_multi);
    if (!self) collect_spans(op.y, false, !closed && gap == 0, op.ys, y_multi);
    // The spans of one element may meet each other (in a record that is not
    // in normal form), which is no pair.
    auto found = [&sink](int i, int j) {
      if (Mode == kTwoSided) {
        sink.emit(i, j);
      } else if (i != j) {
        emit_oriented<Mode>(sink, i, j, true, true);
      }
    };
    if (gap > 0) {
      if (closed) {
        sweep_runs_with<Mode>(op, AliveWithin<true>{gap}, found);
      } else {
        sweep_runs_with<Mode>(op, AliveWithin<false>{gap}, found);
      }
    } else if (closed) {
      sweep_runs<Mode, true>(op, found);
    } else {
      sweep_runs<Mode, false>(op, found);
    }
    return x_multi || y_multi;
  }
  if (type == kStarts || type == kEnds) {
    if (closed) {
      same_edge<Mode>(op, type == kEnds, AnyTime(), sink);
    } else {
      same_edge<Mode>(op, type == kEnds, OverlapsOpen(), sink);
    }
    return false;
  }
  collect_spans(op.x, true, false, op.xs, x_multi);
  if (!self) collect_spans(op.y, true, false, op.ys, y_multi);
  if (type == kWithin) {
    if (closed) verified<Mode>(op, IsWithin<true>(), sink);
    else verified<Mode>(op, IsWithin<false>(), sink);
  } else if (type == kContains) {
    if (closed) verified<Mode>(op, IsContaining<true>(), sink);
    else verified<Mode>(op, IsContaining<false>(), sink);
  } else {
    verified<Mode>(op, IsEqual(), sink);
    // Empty elements share no time at all.
    if (!(op.min_overlap > 0)) pair_empties<Mode>(op, sink);
  }
  return false;
}

// ---- results -----------------------------------------------------------------

void group_pairs(const PairSink& pairs, R_xlen_t n, bool dupes, std::vector<int>& hay,
                 std::vector<int>& counts) {
  chronoset::group_pairs(pairs.needles, pairs.haystack, n, dupes, hay, counts);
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
    if (__builtin_expect(pairs.needles.size() >= limit, 0)) compact();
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

  // Out of line: rare, and it would keep emit() from being inlined into the
  // sweep.
  __attribute__((noinline)) void compact() {
    finish();
    limit = std::max(limit, 2 * pairs.needles.size());
  }
};

DistinctPairSink distinct_pair_sink(const Operands& op) {
  std::vector<int>& last = scratch<int>();
  last.assign(static_cast<std::size_t>(op.y.length()), -1);
  const std::size_t base = std::max<std::size_t>(std::size_t(1) << 23, static_cast<std::size_t>(op.x.length()));
  return DistinctPairSink{PairSink{scratch<int>(), scratch<int>()}, last.data(), op.x.length(),
                          scratch<int>(), scratch<int>(), base};
}

template <PairMode Pairs>
SEXP locate_all(Operands& op, OverlapType type, bool closed, bool keep) {
  const R_xlen_t n = op.x.length();
  std::vector<int>& hay = scratch<int>();
  std::vector<int>& counts = scratch<int>();
  if (may_repeat(op, type)) {
    DistinctPairSink sink = distinct_pair_sink(op);
    find_pairs<Pairs>(op, type, closed, sink);
    op.x_active = std::vector<TaggedSpan>();
    op.y_active = std::vector<TaggedSpan>();
    op.xs = std::vector<TaggedSpan>();
    op.ys = std::vector<TaggedSpan>();
    group_pairs(sink.pairs, n, true, hay, counts);
  } else {
    PairSink pairs{scratch<int>(), scratch<int>()};
    const bool dupes = find_pairs<Pairs>(op, type, closed, pairs);
    // The sweep's lists are done with; their memory can go before the result's.
    op.x_active = std::vector<TaggedSpan>();
    op.y_active = std::vector<TaggedSpan>();
    op.xs = std::vector<TaggedSpan>();
    op.ys = std::vector<TaggedSpan>();
    group_pairs(pairs, n, dupes, hay, counts);
    pairs.needles = std::vector<int>();
    pairs.haystack = std::vector<int>();
  }

  return grouped_pairs_frame(hay, counts, n, keep);
}

template <PairMode Pairs, Multiple Mode>
SEXP locate_one(Operands& op, OverlapType type, bool closed, bool keep) {
  const R_xlen_t n = op.x.length();
  std::vector<int>& best = scratch<int>();
  best.assign(static_cast<std::size_t>(n), -1);
  BestSink<Mode> sink{best.data()};
  find_pairs<Pairs>(op, type, closed, sink);
  return best_pairs_frame(best, n, keep);
}

// Counts per needle, NA for an NA needle.
template <PairMode Pairs>
SEXP count_pairs(Operands& op, OverlapType type, bool closed) {
  const R_xlen_t n = op.x.length();
  SEXP out = protect(Rf_allocVector(INTSXP, n));
  int* res = INTEGER(out);
  // Repeats can only arise from elements of several spans; without them the
  // sweep counts directly and no pair is stored.
  if (may_repeat(op, type)) {
    DistinctPairSink sink = distinct_pair_sink(op);
    find_pairs<Pairs>(op, type, closed, sink);
    group_pairs(sink.pairs, n, true, sink.hay, sink.counts);
    std::copy(sink.counts.begin(), sink.counts.end(), res);
  } else {
    std::fill(res, res + n, 0);
    CountSink sink{res};
    find_pairs<Pairs>(op, type, closed, sink);
  }
  for (R_xlen_t i = 0; i < n; ++i) {
    if (op.x.size(i) == NA_INTEGER) res[i] = NA_INTEGER;
  }
  return out;
}

template <PairMode Pairs>
SEXP detect_pairs(Operands& op, OverlapType type, bool closed) {
  const R_xlen_t n = op.x.length();
  std::vector<int>& best = scratch<int>();
  best.assign(static_cast<std::size_t>(n), -1);
  BestSink<kAnyOne> sink{best.data()};
  find_pairs<Pairs>(op, type, closed, sink);
  SEXP out = protect(Rf_allocVector(LGLSXP, n));
  int* res = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    res[i] = op.x.size(i) == NA_INTEGER ? NA_LOGICAL : static_cast<int>(best[i] >= 0);
  }
  return out;
}

// ---- splits and coverage -------------------------------------------------------

// Walks the distinct span ends of the elements that `elements` hands over, in
// time order. At each moment t, `a` spans start and `b` end; the count of
// spans covering t itself is before + a, and the count on the stretch after t
// is before + a - b. Calls piece(start, end, count) for every piece covered by
// at least one span: a stretch between neighbouring moments, or the single
// moment t when spans both end and begin there (an instant does both), since
// t is then covered by more spans than the time on either side of it. With
// `Merge`, neighbouring stretches of the same count are one piece.
//
// Open spans (not Closed) do not cover their ends: an instant covers nothing
// and is left out, and where spans only touch the moment is covered by fewer
// spans than either side, so it is no piece but still parts the stretches
// around it.
template <bool Merge, bool Closed, class Elements, class Piece>
void walk_pieces(const SpansetVectorView& view, Elements&& elements, std::vector<double>& starts,
                 std::vector<double>& ends, Piece&& piece) {
  starts.clear();
  ends.clear();
  elements([&](R_xlen_t i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na) return;
    for (int j = 0; j < e.size; ++j) {
      if (std::isnan(e.starts[j])) stop_nan_in_element(view.names.starts, i, j);
      if (std::isnan(e.ends[j])) stop_nan_in_element(view.names.ends, i, j);
      if (!Closed && e.starts[j] == e.ends[j]) continue;
      starts.push_back(e.starts[j]);
      ends.push_back(e.ends[j]);
    }
  });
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
      if (Closed && moment) piece(t, t, at);
      open_count = after;
      open_start = t;
    }
    if (++steps >= 4096) {
      add_work(steps);
      steps = 0;
    }
  }
  add_work(steps);
}

// The pieces of a whole vector or of each group of its elements, with their
// counts (when merged: only coverage reports them) and the (0-based) group
// they belong to (when grouped).
struct Pieces {
  std::vector<Span>& spans;
  std::vector<int>& counts;
  std::vector<int>& groups;

  template <bool Merge>
  void add(double s, double e, long long c) {
    spans.emplace_back(s, e);
    if (Merge) counts.push_back(static_cast<int>(c));
  }
};

template <bool Merge, bool Closed>
void gather_pieces(const SpansetVectorView& view, const RunGroups* groups, Pieces& out) {
  std::vector<double>& starts = scratch<double>();
  std::vector<double>& ends = scratch<double>();
  if (groups == nullptr) {
    const R_xlen_t n = view.length();
    walk_pieces<Merge, Closed>(
        view, [&](auto&& f) { for (R_xlen_t i = 0; i < n; ++i) f(i); }, starts, ends,
        [&](double s, double e, long long c) { out.add<Merge>(s, e, c); });
    return;
  }
  const R_xlen_t G = groups->size();
  for (R_xlen_t g = 0; g < G; ++g) {
    groups->visit(g, [&](const int* pos, R_xlen_t m) {
      walk_pieces<Merge, Closed>(
          view, [&](auto&& f) { for (R_xlen_t k = 0; k < m; ++k) f(pos[k] - 1); }, starts, ends,
          [&](double s, double e, long long c) {
            out.add<Merge>(s, e, c);
            out.groups.push_back(static_cast<int>(g));
          });

    });
    add_work(1);
  }
}

template <bool Merge>
Pieces find_pieces(const SpansetVectorView& view, const RunGroups* groups, bool closed) {
  Pieces out{scratch<Span>(), scratch<int>(), scratch<int>()};
  if (closed) {
    gather_pieces<Merge, true>(view, groups, out);
  } else {
    gather_pieces<Merge, false>(view, groups, out);
  }
  if (out.spans.size() > static_cast<std::size_t>(INT_MAX)) {
    stop_overlap_rows(static_cast<long long>(out.spans.size()));
  }
  return out;
}

// A 1-based group column for pieces of grouped input.
SEXP group_column(const Pieces& pieces) {
  const R_xlen_t k = static_cast<R_xlen_t>(pieces.groups.size());
  SEXP group = protect(Rf_allocVector(INTSXP, k));
  int* pg = INTEGER(group);
  for (R_xlen_t i = 0; i < k; ++i) pg[i] = pieces.groups[i] + 1;
  add_work(static_cast<std::size_t>(k));
  return group;
}

SEXP spanset_splits(const SpansetVectorView& view, const RunGroups* groups, bool closed) {
  const Pieces pieces = find_pieces<false>(view, groups, closed);
  const std::size_t k = pieces.spans.size();
  SpansetBuffer out(static_cast<long long>(k), 1);
  for (std::size_t i = 0; i < k; ++i) {
    out.add_scalar_element(pieces.spans[i].start, pieces.spans[i].end);
    add_work(1);
  }
  SEXP record = protect(out.get_results());
  if (groups == nullptr) return record;
  SEXP res = protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(res, 0, record);
  SET_VECTOR_ELT(res, 1, group_column(pieces));
  SEXP names = protect(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(names, 0, Rf_mkChar("spans"));
  SET_STRING_ELT(names, 1, Rf_mkChar("group"));
  Rf_setAttrib(res, R_NamesSymbol, names);
  return res;
}

SEXP spanset_coverage(const SpansetVectorView& view, const RunGroups* groups, bool closed,
                      const StringArg& tzone) {
  const Pieces pieces = find_pieces<true>(view, groups, closed);
  const std::size_t k = pieces.spans.size();
  const R_xlen_t rows = static_cast<R_xlen_t>(k);
  SEXP start = protect(Rf_allocVector(REALSXP, rows));
  SEXP end = protect(Rf_allocVector(REALSXP, rows));
  SEXP count = protect(Rf_allocVector(INTSXP, rows));
  double* ps = REAL(start);
  double* pe = REAL(end);
  int* pc = INTEGER(count);
  for (std::size_t i = 0; i < k; ++i) {
    ps[i] = pieces.spans[i].start;
    pe[i] = pieces.spans[i].end;
    pc[i] = pieces.counts[i];
  }
  add_work(k);
  const PosixctStamp stamp(tzone);
  stamp.apply(start);
  stamp.apply(end);

  if (groups == nullptr) {
    static const char* const names[] = {"start", "end", "count"};
    const SEXP columns[] = {start, end, count};
    return make_data_frame(names, columns, 3, rows);
  }
  static const char* const names[] = {"group", "start", "end", "count"};
  const SEXP columns[] = {group_column(pieces), start, end, count};
  return make_data_frame(names, columns, 4, rows);
}

Operands make_operands(const SpansetVectorView& x, const SpansetVectorView& y,
                       KeyGroups keys = kNoKeys, double max_gap = 0, double min_overlap = 0) {
  return Operands{x,
                  y,
                  scratch<TaggedSpan>(),
                  scratch<TaggedSpan>(),
                  scratch<TaggedSpan>(),
                  scratch<TaggedSpan>(),
                  keys,
                  max_gap,
                  min_overlap};
}

// The tolerances of a join, checked: lengths of time of at least 0, the gap
// only for "any", and not both at once.
struct Tolerances {
  double max_gap;
  double min_overlap;
};

Tolerances read_tolerances(double max_gap, double min_overlap, const StringArg& type) {
  if (!(max_gap >= 0)) stop_bad_duration("max_gap", max_gap);
  if (!(min_overlap >= 0)) stop_bad_duration("min_overlap", min_overlap);
  if (max_gap > 0 && parse_type(type) != kAny) {
    stop("`max_gap` applies to type \"any\" only.");
  }
  if (max_gap > 0 && min_overlap > 0) stop("`max_gap` and `min_overlap` cannot both be above 0.");
  return Tolerances{max_gap, min_overlap};
}

template <PairMode Pairs>
SEXP locate_pairs(Operands& op, const StringArg& type, const StringArg& bounds,
                  const StringArg& multiple, bool keep) {
  const OverlapType t = parse_type(type);
  const bool closed = bounds.equals("[]");
  switch (parse_multiple(multiple)) {
    case kFirst:
      return locate_one<Pairs, kFirst>(op, t, closed, keep);
    case kLast:
      return locate_one<Pairs, kLast>(op, t, closed, keep);
    case kAnyOne:
      return locate_one<Pairs, kAnyOne>(op, t, closed, keep);
    default:
      return locate_all<Pairs>(op, t, closed, keep);
  }
}

// Keys of a two-sided join that may not be grouped: no ids on either side.
KeyGroups maybe_pair_keys(const SpansetVectorView& x, const SpansetVectorView& y,
                          const Integers& x_group, const Integers& y_group, const Integers& n_groups);

KeyGroups pair_keys(const SpansetVectorView& x, const SpansetVectorView& y, const Integers& x_group,
                    const Integers& y_group, const Integers& n_groups) {
  return two_sided_keys(x.length(), x.names.size, y.length(), y.names.size, x_group, y_group,
                        n_groups);
}

KeyGroups maybe_pair_keys(const SpansetVectorView& x, const SpansetVectorView& y,
                          const Integers& x_group, const Integers& y_group, const Integers& n_groups) {
  if (x_group.size() == 0 && y_group.size() == 0) {
    read_group_count(n_groups);
    return kNoKeys;
  }
  return pair_keys(x, y, x_group, y_group, n_groups);
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_overlaps_cpp(chronoset::SpansetArg x_rec, chronoset::SpansetArg y_rec,
                                               chronoset::StringArg type,
                                               chronoset::StringArg bounds,
                                               chronoset::StringArg multiple,
                                               chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    Operands op = make_operands(x, y);
    return locate_pairs<kTwoSided>(op, type, bounds, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_spanset_count_overlaps_cpp(chronoset::SpansetArg x_rec,
                                                       chronoset::SpansetArg y_rec,
                                                       chronoset::StringArg type,
                                                       chronoset::StringArg bounds) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    Operands op = make_operands(x, y);
    return count_pairs<kTwoSided>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_detect_overlaps_cpp(chronoset::SpansetArg x_rec,
                                                        chronoset::SpansetArg y_rec,
                                                        chronoset::StringArg type,
                                                        chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    Operands op = make_operands(x, y);
    return detect_pairs<kTwoSided>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// Joins within key groups: element i of x meets element j of y only when
// x_group[i] == y_group[j], both ids from 1 to n_groups.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_overlaps_by_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg type, chronoset::StringArg bounds, chronoset::StringArg multiple,
    chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    Operands op = make_operands(x, y, pair_keys(x, y, x_group, y_group, n_groups));
    return locate_pairs<kTwoSided>(op, type, bounds, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_spanset_count_overlaps_by_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg type, chronoset::StringArg bounds) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    Operands op = make_operands(x, y, pair_keys(x, y, x_group, y_group, n_groups));
    return count_pairs<kTwoSided>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_detect_overlaps_by_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg type, chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    Operands op = make_operands(x, y, pair_keys(x, y, x_group, y_group, n_groups));
    return detect_pairs<kTwoSided>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// Self-joins of one vector, optionally within key groups (`group` empty for
// none): the pairs of distinct elements, each listed once by the locate
// routine, each counted for both its elements by count and detect.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_locate_overlaps_self_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                            chronoset::Integers n_groups,
                                            chronoset::StringArg type, chronoset::StringArg bounds,
                                            chronoset::StringArg multiple,
                                            chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    Operands op = make_operands(x, x, self_keys(x.length(), x.names.size, group, n_groups));
    return locate_pairs<kSelfUnique>(op, type, bounds, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_count_overlaps_self_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                    chronoset::Integers n_groups,
                                                    chronoset::StringArg type,
                                                    chronoset::StringArg bounds) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    Operands op = make_operands(x, x, self_keys(x.length(), x.names.size, group, n_groups));
    return count_pairs<kSelfOthers>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_detect_overlaps_self_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                     chronoset::Integers n_groups,
                                                     chronoset::StringArg type,
                                                     chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    Operands op = make_operands(x, x, self_keys(x.length(), x.names.size, group, n_groups));
    return detect_pairs<kSelfOthers>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_splits_cpp(chronoset::SpansetArg x,
                              chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return spanset_splits(SpansetVectorView(x), nullptr, bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_coverage_cpp(chronoset::SpansetArg x,
                                chronoset::StringArg bounds, chronoset::StringArg tzone) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return spanset_coverage(SpansetVectorView(x), nullptr, bounds.equals("[]"),
                            tzone);
  }));
}

// The same for each group of elements, given as runs of an order vector.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_splits_runs_cpp(chronoset::SpansetArg x,
                                   chronoset::Integers order, chronoset::Integers runs,
                                   chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x);
    const RunGroups groups(order, runs, view.length());
    return spanset_splits(view, &groups, bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_coverage_runs_cpp(chronoset::SpansetArg x, chronoset::Integers order,
                                     chronoset::Integers runs, chronoset::StringArg bounds,
                                     chronoset::StringArg tzone) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x);
    const RunGroups groups(order, runs, view.length());
    return spanset_coverage(view, &groups, bounds.equals("[]"), tzone);
  }));
}

// With tolerances: spans up to max_gap apart meet (type "any"), and a pair
// must share at least min_overlap seconds. Empty x_group and y_group mean
// the join is not grouped.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_overlaps_tol_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg type, chronoset::StringArg bounds, chronoset::StringArg multiple,
    chronoset::Flag keep_unmatched, double max_gap, double min_overlap) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    const Tolerances tol = read_tolerances(max_gap, min_overlap, type);
    Operands op = make_operands(x, y, maybe_pair_keys(x, y, x_group, y_group, n_groups), tol.max_gap,
                                tol.min_overlap);
    return locate_pairs<kTwoSided>(op, type, bounds, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_spanset_count_overlaps_tol_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg type, chronoset::StringArg bounds, double max_gap, double min_overlap) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    const Tolerances tol = read_tolerances(max_gap, min_overlap, type);
    Operands op = make_operands(x, y, maybe_pair_keys(x, y, x_group, y_group, n_groups), tol.max_gap,
                                tol.min_overlap);
    return count_pairs<kTwoSided>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_detect_overlaps_tol_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg type, chronoset::StringArg bounds, double max_gap, double min_overlap) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    const Tolerances tol = read_tolerances(max_gap, min_overlap, type);
    Operands op = make_operands(x, y, maybe_pair_keys(x, y, x_group, y_group, n_groups), tol.max_gap,
                                tol.min_overlap);
    return detect_pairs<kTwoSided>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_locate_overlaps_self_tol_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                chronoset::Integers n_groups, chronoset::StringArg type,
                                                chronoset::StringArg bounds, chronoset::StringArg multiple,
                                                chronoset::Flag keep_unmatched, double max_gap,
                                                double min_overlap) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    const Tolerances tol = read_tolerances(max_gap, min_overlap, type);
    Operands op = make_operands(x, x, self_keys(x.length(), x.names.size, group, n_groups),
                                tol.max_gap, tol.min_overlap);
    return locate_pairs<kSelfUnique>(op, type, bounds, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_count_overlaps_self_tol_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                        chronoset::Integers n_groups,
                                                        chronoset::StringArg type,
                                                        chronoset::StringArg bounds, double max_gap,
                                                        double min_overlap) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    const Tolerances tol = read_tolerances(max_gap, min_overlap, type);
    Operands op = make_operands(x, x, self_keys(x.length(), x.names.size, group, n_groups),
                                tol.max_gap, tol.min_overlap);
    return count_pairs<kSelfOthers>(op, parse_type(type), bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_detect_overlaps_self_tol_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                         chronoset::Integers n_groups,
                                                         chronoset::StringArg type,
                                                         chronoset::StringArg bounds, double max_gap,
                                                         double min_overlap) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    const Tolerances tol = read_tolerances(max_gap, min_overlap, type);
    Operands op = make_operands(x, x, self_keys(x.length(), x.names.size, group, n_groups),
                                tol.max_gap, tol.min_overlap);
    return detect_pairs<kSelfOthers>(op, parse_type(type), bounds.equals("[]"));
  }));
}
