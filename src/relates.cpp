#include "relates.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "entry.h"
#include "join_keys.h"
#include "overlaps.h"
#include "relations.h"
#include "squash.h"

using namespace chronoset;

namespace {

// ---- relation names ----------------------------------------------------------

const char* const kRelationNames[] = {
    "precedes", "preceded_by", "meets",       "met_by",           "overlaps",        "overlapped_by",
    "starts",   "started_by",  "during",      "contains",         "finishes",        "finished_by",
    "equals",   "not_extend_right", "not_extend_left", "adjacent"};
constexpr int kRelationCount = 16;

// The relation `type` names; joins take Allen's thirteen only.
Relation parse_relation(const StringArg& type, int count) {
  for (int r = 0; r < count; ++r) {
    if (type.equals(kRelationNames[r])) return static_cast<Relation>(r);
  }
  if (count == kRelationCount && type.equals("strictly_before")) return kPrecedes;
  if (count == kRelationCount && type.equals("strictly_after")) return kPrecededBy;
  stop("`type` must name a relation, such as \"precedes\" or \"during\", not %s.",
       type.is_na() ? "NA" : ("\"" + type.bytes() + "\"").c_str());
}

// One instantiation per relation, picked once per call.
template <class Run>
decltype(auto) with_relation(Relation r, Run&& run) {
  switch (r) {
    case kPrecedes: return run(std::integral_constant<Relation, kPrecedes>());
    case kPrecededBy: return run(std::integral_constant<Relation, kPrecededBy>());
    case kMeets: return run(std::integral_constant<Relation, kMeets>());
    case kMetBy: return run(std::integral_constant<Relation, kMetBy>());
    case kOverlapsRel: return run(std::integral_constant<Relation, kOverlapsRel>());
    case kOverlappedBy: return run(std::integral_constant<Relation, kOverlappedBy>());
    case kStartsRel: return run(std::integral_constant<Relation, kStartsRel>());
    case kStartedBy: return run(std::integral_constant<Relation, kStartedBy>());
    case kDuring: return run(std::integral_constant<Relation, kDuring>());
    case kContainsRel: return run(std::integral_constant<Relation, kContainsRel>());
    case kFinishes: return run(std::integral_constant<Relation, kFinishes>());
    case kFinishedBy: return run(std::integral_constant<Relation, kFinishedBy>());
    case kEqualsRel: return run(std::integral_constant<Relation, kEqualsRel>());
    case kNotExtendRight: return run(std::integral_constant<Relation, kNotExtendRight>());
    case kNotExtendLeft: return run(std::integral_constant<Relation, kNotExtendLeft>());
    default: return run(std::integral_constant<Relation, kAdjacent>());
  }
}

// ---- where matches of a sweep go ------------------------------------------------
//
// one(i, j) takes a match of needle i and says whether more are wanted;
// count(i, m) takes m matches at once, where only their number matters. The
// swept relations are strict on both ends, so an element never matches
// itself in a self-join, and no pair matches both ways.

// In a self-join only "equals" pairs an element with itself: the ranged
// joins drop that pair, and when a listed pair is to appear once they keep
// (i, j) with i < j.
enum SelfSkip { kKeepAll, kSkipSelf, kSkipMirror };

// How far ahead the loops that visit positions at random prefetch them.
constexpr std::size_t kAhead = 16;

struct PairsOut {
  std::vector<int>& needles;
  std::vector<int>& haystack;
  static constexpr bool kCountOnly = false;

  bool one(int i, int j) {
    needles.push_back(i);
    haystack.push_back(j);
    return true;
  }
};

struct CountOut {
  int* counts;
  static constexpr bool kCountOnly = true;

  void count(int i, std::size_t m) { counts[i] += static_cast<int>(m); }
};

enum Pick { kPickFirst, kPickLast, kPickAny };

template <Pick P>
struct BestOut {
  int* best;
  static constexpr bool kCountOnly = false;

  bool one(int i, int j) {
    int& b = best[i];
    if (P == kPickFirst) {
      if (b < 0 || j < b) b = j;
    } else if (P == kPickLast) {
      if (j > b) b = j;
    } else {
      b = j;
      return false;
    }
    return true;
  }
};

// ---- relations answered by ranges of a sorted haystack ------------------------------
//
// Ties on an end (meets, starts, finishes, equals and their inverses) and
// wholly before or after: with the haystack sorted by one end and then the
// other, each needle's matches are one run of it, and with the needles
// sorted the same way the run's bounds only move forward, so one merge-like
// walk finds them all.

template <Relation R>
constexpr bool kSwept = R == kDuring || R == kContainsRel || R == kOverlapsRel || R == kOverlappedBy;

// The haystack sorted by its end rather than its start.
template <Relation R>
constexpr bool kByEnd = R == kFinishes || R == kFinishedBy;

// Runs that grow from needle to needle: everything after (before) a moment.
template <Relation R>
constexpr bool kNested = R == kPrecedes || R == kPrecededBy;

// Sorts by one double of each record: a scan when already in order, a
// comparison sort when short, a radix sort otherwise.
template <class T, class Key>
void sort_on(T* a, std::size_t n, Key key) {
  auto less = [&key](const T& p, const T& q) { return key(p) < key(q); };
  if (std::is_sorted(a, a + n, less)) return;
  if (n < kRadixMin) {
    std::sort(a, a + n, less);
    return;
  }
  std::vector<T>& tmp = scratch<T>();
  radix_sort_by_key(a, n, tmp, key);
  tmp = std::vector<T>();
}

void sort_by_start(TaggedSpan* a, std::size_t n) {
  sort_on(a, n, [](const TaggedSpan& x) { return x.start; });
}

void sort_by_end(TaggedSpan* a, std::size_t n) {
  sort_on(a, n, [](const TaggedSpan& x) { return x.end; });
}

// Sorts spans by (start, end), or by (end, start) with `by_end`: by the first
// key, then each run of ties by the second, which with time stamps is a
// handful of spans at a time.
void sort_pairs(TaggedSpan* a, std::size_t n, bool by_end) {
  auto less = [by_end](const TaggedSpan& p, const TaggedSpan& q) {
    return by_end ? (p.end < q.end || (p.end == q.end && p.start < q.start))
                  : (p.start < q.start || (p.start == q.start && p.end < q.end));
  };
  if (std::is_sorted(a, a + n, less)) return;
  if (by_end) {
    sort_by_end(a, n);
  } else {
    sort_by_start(a, n);
  }
  for (std::size_t lo = 0; lo < n;) {
    const double key = by_end ? a[lo].end : a[lo].start;
    std::size_t hi = lo + 1;
    while (hi < n && (by_end ? a[hi].end : a[hi].start) == key) ++hi;
    if (hi - lo > 16) {
      std::sort(a + lo, a + hi, less);
    } else {
      for (std::size_t k = lo + 1; k < hi; ++k) {
        const TaggedSpan v = a[k];
        std::size_t j = k;
        for (; j > lo && less(v, a[j - 1]); --j) a[j] = a[j - 1];
        a[j] = v;
      }
    }
    lo = hi;
  }
  add_work(n);
}

// A bound that only moves forward: the first position whose keys are at
// least (Strict: above) the query, for queries that do not decrease.
template <bool Strict, bool Pair>
struct Cursor {
  const double* k1;
  const double* k2;
  std::size_t m;
  std::size_t p = 0;

  std::size_t at(double v1, double v2) {
    if (Pair) {
      while (p < m && (k1[p] < v1 || (k1[p] == v1 && (Strict ? k2[p] <= v2 : k2[p] < v2)))) ++p;
    } else {
      while (p < m && (Strict ? k1[p] <= v1 : k1[p] < v1)) ++p;
    }
    return p;
  }
};

// What a ranged join leaves: each group's haystack positions in its sorted
// order, one after the other in `elts`, and each needle's run of them as
// [lo, hi) (empty for needles that match nothing); `order` holds the needles
// of each group in the order they were walked, and `needle_off` and
// `hay_off` where each group's stretch of the two begins.
struct Runs {
  std::vector<int>& elts;
  std::vector<int>& order;
  std::vector<std::size_t>& needle_off;
  std::vector<std::size_t>& hay_off;
  std::vector<int>& lo;
  std::vector<int>& hi;
};

template <Relation R>
void walk_group(TaggedSpan* n, std::size_t nn, std::size_t nbase, TaggedSpan* h, std::size_t m,
                std::size_t base, Runs& out, std::vector<double>& k1, std::vector<double>& k2) {
  constexpr bool by_end = kByEnd<R>;
  sort_pairs(h, m, by_end);
  k1.resize(m);
  k2.resize(m);
  for (std::size_t k = 0; k < m; ++k) {
    k1[k] = by_end ? h[k].end : h[k].start;
    k2[k] = by_end ? h[k].start : h[k].end;
    out.elts[base + k] = h[k].elt;
  }
  // Needles in the order of their queries.
  sort_pairs(n, nn, by_end);
  const double* p1 = k1.data();
  const double* p2 = k2.data();
  Cursor<false, false> key_at{p1, p2, m};
  Cursor<true, false> key_above{p1, p2, m};
  Cursor<false, true> pair_at{p1, p2, m};
  Cursor<true, true> pair_above{p1, p2, m};
  for (std::size_t k = 0; k < nn; ++k) {
    if (k + kAhead < nn) {
      __builtin_prefetch(out.lo.data() + n[k + kAhead].elt, 1);
      __builtin_prefetch(out.hi.data() + n[k + kAhead].elt, 1);
    }
    const double a = n[k].start, b = n[k].end;
    std::size_t lo = 0, hi = 0;
    switch (R) {
      case kEqualsRel: lo = pair_at.at(a, b); hi = pair_above.at(a, b); break;
      case kStartsRel: lo = pair_above.at(a, b); hi = key_above.at(a, 0); break;
      case kStartedBy: lo = key_at.at(a, 0); hi = pair_at.at(a, b); break;
      case kFinishes: lo = key_at.at(b, 0); hi = pair_at.at(b, a); break;
      case kFinishedBy: lo = pair_above.at(b, a); hi = key_above.at(b, 0); break;
      default: break;
    }
    const int i = n[k].elt;
    out.order[nbase + k] = i;
    out.lo[static_cast<std::size_t>(i)] = static_cast<int>(base + lo);
    out.hi[static_cast<std::size_t>(i)] = static_cast<int>(base + hi);
  }
  add_work(3 * (nn + m));
}

// ---- ranks in a sweep --------------------------------------------------------------

// A set of ranks below n: insert, erase, the next member at or after a rank
// (a 64-ary tree of bit words, so a step costs a few word reads however
// sparse the set), and with `Counted` the members below a rank (a Fenwick
// tree).
template <bool Counted>
class RankSet {
 public:
  explicit RankSet(std::size_t n) : levels_(scratch<std::vector<std::uint64_t>>()), fen_(scratch<int>()) {
    levels_.clear();
    std::size_t words = n;
    do {
      words = (words + 63) / 64;
      levels_.emplace_back(words, 0);
    } while (words > 1);
    if (Counted) fen_.assign(n + 1, 0);
  }

  void insert(std::size_t r) {
    if (has(r)) return;
    if (Counted) bump(r, 1);
    for (auto& lv : levels_) {
      const bool was = lv[r >> 6] != 0;
      lv[r >> 6] |= std::uint64_t(1) << (r & 63);
      r >>= 6;
      if (was) break;
    }
  }

  void erase(std::size_t r) {
    if (!has(r)) return;
    if (Counted) bump(r, -1);
    for (auto& lv : levels_) {
      lv[r >> 6] &= ~(std::uint64_t(1) << (r & 63));
      if (lv[r >> 6] != 0) break;
      r >>= 6;
    }
  }

  bool has(std::size_t r) const { return (levels_[0][r >> 6] >> (r & 63)) & 1; }

  // The smallest member at or after r, or SIZE_MAX.
  std::size_t next(std::size_t r) const {
    std::size_t lv = 0, p = r;
    const std::size_t top = levels_.size();
    for (;;) {
      const std::size_t w = p >> 6;
      if (w >= levels_[lv].size()) return SIZE_MAX;
      const std::uint64_t bits = levels_[lv][w] & (~std::uint64_t(0) << (p & 63));
      if (bits != 0) {
        p = (w << 6) + static_cast<std::size_t>(__builtin_ctzll(bits));
        break;
      }
      if (++lv == top) return SIZE_MAX;
      p = w + 1;
    }
    while (lv > 0) {
      --lv;
      p = (p << 6) + static_cast<std::size_t>(__builtin_ctzll(levels_[lv][p]));
    }
    return p;
  }

  // Members below r.
  int below(std::size_t r) const {
    int s = 0;
    for (std::size_t k = r; k > 0; k &= k - 1) s += fen_[k];
    return s;
  }

 private:
  void bump(std::size_t r, int by) {
    for (std::size_t k = r + 1; k < fen_.size(); k += k & (~k + 1)) fen_[k] += by;
  }

  std::vector<std::vector<std::uint64_t>>& levels_;
  std::vector<int>& fen_;
};

// The members of `set` in [lo, hi) for needle i, their elements read through
// `elt` by rank.
template <class Sink, class Set>
void emit_members(Sink& sink, int i, const Set& set, const int* elt, std::size_t lo, std::size_t hi) {
  if (lo >= hi) return;
  if constexpr (Sink::kCountOnly) {
    const int m = set.below(hi) - set.below(lo);
    if (m > 0) sink.count(i, static_cast<std::size_t>(m));
  } else {
    std::size_t steps = 0;
    for (std::size_t r = set.next(lo); r < hi; r = set.next(r + 1)) {
      ++steps;
      if (!sink.one(i, elt[r])) break;
    }
    add_work(steps);
  }
}

// The relations with a strict inequality on both ends, each one sweep over
// the needles in order of one end. Haystack hulls enter (and leave) a rank
// set as the sweep passes their ends; a needle then reads the members on one
// side of its other end. With hc the haystack by start and hd by end:
//   during         c < a, b < d: enter at c < a; members by end above b
//   contains       a < c, d < b: (sweeping down) enter at c > a; by end below b
//   overlaps       a < c < b < d: enter at c < b, leave at d <= b; by start above a
//   overlapped_by  c < a < d < b: enter at c < a, leave at d <= a; by end below b
template <Relation R, class Sink>
void swept_run(TaggedSpan* nv, std::size_t nn, TaggedSpan* h, std::size_t m, Sink& sink) {
  if (nn == 0 || m == 0) return;
  if (R == kOverlapsRel) {
    sort_by_end(nv, nn);
  } else {
    sort_by_start(nv, nn);
  }
  sort_by_start(h, m);
  // hd: the haystack by end, as positions in hc; dr: each hc position's rank by end.
  std::vector<int>& hd = scratch<int>();
  std::vector<double>& dend = scratch<double>();
  std::vector<double>& cstart = scratch<double>();
  std::vector<int>& dr = scratch<int>();
  std::vector<int>& elt_by_c = scratch<int>();
  std::vector<int>& elt_by_d = scratch<int>();
  {
    std::vector<TaggedSpan>& byd = scratch<TaggedSpan>();
    byd.resize(m);
    for (std::size_t k = 0; k < m; ++k) byd[k] = TaggedSpan(h[k].start, h[k].end, static_cast<int>(k));
    sort_by_end(byd.data(), m);
    hd.resize(m);
    dend.resize(m);
    dr.resize(m);
    cstart.resize(m);
    elt_by_c.resize(m);
    elt_by_d.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
      hd[k] = byd[k].elt;
      dend[k] = byd[k].end;
      dr[static_cast<std::size_t>(byd[k].elt)] = static_cast<int>(k);
      cstart[k] = h[k].start;
      elt_by_c[k] = h[k].elt;
    }
    for (std::size_t k = 0; k < m; ++k) elt_by_d[k] = elt_by_c[static_cast<std::size_t>(hd[k])];
    byd = std::vector<TaggedSpan>();
    add_work(3 * m);
  }
  RankSet<Sink::kCountOnly> set(m);
  const double* c = cstart.data();
  const double* d = dend.data();
  std::size_t in = 0, out = 0;
  if (R == kContainsRel) {
    std::size_t p = m;  // hc[p..m) have entered
    for (std::size_t k = nn; k-- > 0;) {
      const double a = nv[k].start, b = nv[k].end;
      while (p > 0 && c[p - 1] > a) {
        --p;
        set.insert(static_cast<std::size_t>(dr[p]));
      }
      const std::size_t hi = std::lower_bound(d, d + m, b) - d;
      emit_members(sink, nv[k].elt, set, elt_by_d.data(), 0, hi);
      add_work(1);
    }
    add_work(m);
    return;
  }
  for (std::size_t k = 0; k < nn; ++k) {
    const double a = nv[k].start, b = nv[k].end;
    const double t = R == kOverlapsRel ? b : a;  // where the sweep stands
    while (in < m && c[in] < t) {
      // One that has ended by t would leave at once, and might be passed by
      // the leaving pointer before it enters.
      if (R == kDuring || h[in].end > t) {
        set.insert(static_cast<std::size_t>(R == kOverlapsRel ? in : static_cast<std::size_t>(dr[in])));
      }
      ++in;
    }
    if (R == kOverlapsRel || R == kOverlappedBy) {
      while (out < m && d[out] <= t) {
        set.erase(R == kOverlapsRel ? static_cast<std::size_t>(hd[out]) : out);
        ++out;
      }
    }
    const int i = nv[k].elt;
    if (R == kDuring) {
      emit_members(sink, i, set, elt_by_d.data(), std::upper_bound(d, d + m, b) - d, m);
    } else if (R == kOverlapsRel) {
      emit_members(sink, i, set, elt_by_c.data(), std::upper_bound(c, c + m, a) - c, m);
    } else {
      emit_members(sink, i, set, elt_by_d.data(), 0, std::lower_bound(d, d + m, b) - d);
    }
    add_work(1);
  }
  add_work(2 * m);
}

// ---- the join -------------------------------------------------------------------

struct JoinInput {
  const SpansetVectorView& x;
  const SpansetVectorView& y;  // x itself in a self-join
  KeyGroups keys;
  bool self;
};

// Both sides gathered by `gather(view, needles, out)` (in a self-join once,
// when both sides read the same), grouped by key when the join is, and
// handed to walk(n, nn, n_at, h, m, h_at) group by group, for every group
// with needles; `needle_off` and `hay_off` get where each group begins, and
// `sized(needles, haystack)` hears how many records each side has first.
template <class T, class Gather, class Sized, class Walk>
void each_group(const JoinInput& in, bool same_sides, std::vector<std::size_t>& needle_off,
                std::vector<std::size_t>& hay_off, Gather&& gather, Sized&& sized, Walk&& walk) {
  std::vector<T>& xs = scratch<T>();
  std::vector<T>& ys = scratch<T>();
  gather(in.x, true, xs);
  if (in.self && same_sides) {
    ys = xs;
  } else {
    gather(in.y, false, ys);
  }
  sized(xs.size(), ys.size());
  if (in.keys.grouped) {
    // Stable: each group keeps element order.
    order_by_group(xs, in.keys.x, in.keys.count, needle_off);
    order_by_group(ys, in.self ? in.keys.x : in.keys.y, in.keys.count, hay_off);
  } else {
    needle_off.assign({0, xs.size()});
    hay_off.assign({0, ys.size()});
  }
  const std::size_t groups = needle_off.size() - 1;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t nb = needle_off[g], nn = needle_off[g + 1] - nb;
    const std::size_t hb = hay_off[g], m = hay_off[g + 1] - hb;
    if (nn > 0) walk(xs.data() + nb, nn, nb, ys.data() + hb, m, hb);
  }
  add_work(groups);
  xs = std::vector<T>();
  ys = std::vector<T>();
}

void gather_hulls(const SpansetVectorView& view, bool, std::vector<TaggedSpan>& out) {
  bool multi = false;
  gather_spans(view, true, false, out, multi);
}

// Runs a swept relation over every key group (or the whole vectors), handing
// the sink needle and haystack positions of the whole vectors.
template <Relation R, class Sink>
void find_related(const JoinInput& in, Sink& sink) {
  each_group<TaggedSpan>(
      in, true, scratch<std::size_t>(), scratch<std::size_t>(), gather_hulls, [](std::size_t, std::size_t) {},
      [&](TaggedSpan* n, std::size_t nn, std::size_t, TaggedSpan* h, std::size_t m, std::size_t) {
        swept_run<R>(n, nn, h, m, sink);
      });
}

SelfSkip self_skip(const JoinInput& in, Relation r, bool listed) {
  if (!in.self || r != kEqualsRel) return kKeepAll;
  return listed ? kSkipMirror : kSkipSelf;
}

template <Relation R>
SEXP locate_all(const JoinInput& in, bool keep) {
  const R_xlen_t n = in.x.length();
  PairsOut sink{scratch<int>(), scratch<int>()};
  find_related<R>(in, sink);
  std::vector<int>& hay = scratch<int>();
  std::vector<int>& counts = scratch<int>();
  group_pairs(sink.needles, sink.haystack, n, false, hay, counts);
  sink.needles = std::vector<int>();
  sink.haystack = std::vector<int>();
  return grouped_pairs_frame(hay, counts, n, keep);
}

template <Relation R, Pick P>
SEXP locate_one(const JoinInput& in, bool keep) {
  const R_xlen_t n = in.x.length();
  std::vector<int>& best = scratch<int>();
  best.assign(static_cast<std::size_t>(n), -1);
  BestOut<P> sink{best.data()};
  find_related<R>(in, sink);
  return best_pairs_frame(best, n, keep);
}

// A relation on one end of each side (meets, met_by, precedes, preceded_by)
// needs that end alone: the walk sorts half the bytes.
struct __attribute__((packed)) KeyedElt {
  double key;
  int elt;
};

template <Relation R>
constexpr bool kOneKey = R == kMeets || R == kMetBy || R == kPrecedes || R == kPrecededBy;

// The one end of each non-NA, non-empty hull that a one-key relation reads:
// the needle's end and the haystack's start for meets and precedes, the
// other way round for their inverses. Instants meet nothing.
template <Relation R>
void gather_keys(const SpansetVectorView& view, bool needles, std::vector<KeyedElt>& out) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.names.size, n);
  out.resize(static_cast<std::size_t>(n));
  KeyedElt* to = out.data();
  std::size_t w = 0;
  const bool take_end = (R == kMeets || R == kPrecedes) == needles;
  // The class's one-span elements, read straight from the flat fields when
  // both lists are the one list of NULL a flat result shares; anything else
  // goes through the view and its checks.
  const bool flat = view.compact() && view.starts == view.ends;
  const int* sizes = view.sizes;
  for (R_xlen_t i = 0; i < n; ++i) {
    double a, b;
    if (flat && sizes[i] == 1 && view.starts[i] == R_NilValue && !std::isnan(view.start1[i]) &&
        !std::isnan(view.end1[i])) {
      a = view.start1[i];
      b = view.end1[i];
    } else {
      const SetView e = view.element(i);
      add_work(work_of(e));
      if (e.is_na || e.size == 0) continue;
      check_no_nan(e, i, view.names);
      a = e.starts[0];
      b = e.ends[e.size - 1];
    }
    if ((R == kMeets || R == kMetBy) && a == b) continue;
    to[w++] = KeyedElt{take_end ? b : a, static_cast<int>(i)};
  }
  add_work(static_cast<std::size_t>(n));
  out.resize(w);
}

void sort_keys(KeyedElt* a, std::size_t n) {
  sort_on(a, n, [](const KeyedElt& x) -> double { return x.key; });
}

template <Relation R>
void walk_keys(KeyedElt* n, std::size_t nn, std::size_t nbase, KeyedElt* h, std::size_t m,
               std::size_t base, Runs& out) {
  sort_keys(h, m);
  sort_keys(n, nn);
  for (std::size_t k = 0; k < m; ++k) out.elts[base + k] = h[k].elt;
  // Two bounds that only move forward: the first key at least v, and the
  // first above it.
  std::size_t at = 0, above = 0;
  for (std::size_t k = 0; k < nn; ++k) {
    if (k + kAhead < nn) {
      __builtin_prefetch(out.lo.data() + n[k + kAhead].elt, 1);
      __builtin_prefetch(out.hi.data() + n[k + kAhead].elt, 1);
    }
    const double v = n[k].key;
    std::size_t lo = 0, hi = 0;
    if (R != kPrecedes) {
      while (at < m && h[at].key < v) ++at;
    }
    if (R != kPrecededBy) {
      if (above < at) above = at;
      while (above < m && h[above].key <= v) ++above;
    }
    if (R == kMeets || R == kMetBy) {
      lo = at;
      hi = above;
    } else if (R == kPrecedes) {
      lo = above;
      hi = m;
    } else {
      hi = at;
    }
    const int i = n[k].elt;
    out.order[nbase + k] = i;
    out.lo[static_cast<std::size_t>(i)] = static_cast<int>(base + lo);
    out.hi[static_cast<std::size_t>(i)] = static_cast<int>(base + hi);
  }
  add_work(3 * (nn + m));
}

// ---- ranged joins ---------------------------------------------------------------

template <Relation R>
Runs ranged_runs(const JoinInput& in) {
  Runs out{scratch<int>(), scratch<int>(), scratch<std::size_t>(), scratch<std::size_t>(),
           scratch<int>(), scratch<int>()};
  const std::size_t n = static_cast<std::size_t>(in.x.length());
  out.lo.assign(n, 0);
  out.hi.assign(n, 0);
  auto sized = [&](std::size_t needles, std::size_t haystack) {
    out.order.resize(needles);
    out.elts.resize(haystack);
  };
  if constexpr (kOneKey<R>) {
    // A one-key self-join reads the other end of the other side.
    each_group<KeyedElt>(
        in, false, out.needle_off, out.hay_off,
        [](const SpansetVectorView& v, bool needles, std::vector<KeyedElt>& to) { gather_keys<R>(v, needles, to); },
        sized,
        [&](KeyedElt* nv, std::size_t nn, std::size_t nb, KeyedElt* h, std::size_t m, std::size_t hb) {
          walk_keys<R>(nv, nn, nb, h, m, hb, out);
        });
  } else {
    std::vector<double>& k1 = scratch<double>();
    std::vector<double>& k2 = scratch<double>();
    each_group<TaggedSpan>(
        in, true, out.needle_off, out.hay_off, gather_hulls, sized,
        [&](TaggedSpan* nv, std::size_t nn, std::size_t nb, TaggedSpan* h, std::size_t m, std::size_t hb) {
          walk_group<R>(nv, nn, nb, h, m, hb, out, k1, k2);
        });
  }
  return out;
}

// Matches of needle i after what the sinks of a self-join drop: itself, and
// with `mirror` every element before it.
inline bool kept(SelfSkip skip, int i, int j) {
  return skip == kKeepAll || (j != i && (skip == kSkipSelf || j > i));
}

int run_count(const Runs& r, SelfSkip skip, int i) {
  const int lo = r.lo[static_cast<std::size_t>(i)], hi = r.hi[static_cast<std::size_t>(i)];
  if (skip == kKeepAll) return hi - lo;
  int c = 0;
  for (int k = lo; k < hi; ++k) c += kept(skip, i, r.elts[static_cast<std::size_t>(k)]);
  return c;
}

template <Relation R>
SEXP ranged_count(const JoinInput& in, bool detect) {
  const Runs r = ranged_runs<R>(in);
  const SelfSkip skip = self_skip(in, R, false);
  const R_xlen_t n = in.x.length();
  SEXP out = protect(Rf_allocVector(detect ? LGLSXP : INTSXP, n));
  int* res = detect ? LOGICAL(out) : INTEGER(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    if (in.x.size(i) == NA_INTEGER) {
      res[i] = detect ? NA_LOGICAL : NA_INTEGER;
      continue;
    }
    const int c = run_count(r, skip, static_cast<int>(i));
    res[i] = detect ? static_cast<int>(c > 0) : c;
  }
  add_work(static_cast<std::size_t>(n));
  return out;
}

// For runs that reach the end (start) of their group: the smallest and
// largest position from each place to the end (from the start) of its group.
template <Relation R>
void nested_extremes(const Runs& r, std::vector<int>& lo_best, std::vector<int>& hi_best) {
  const std::size_t m = r.elts.size();
  lo_best.resize(m);
  hi_best.resize(m);
  const int* e = r.elts.data();
  for (std::size_t g = 0; g + 1 < r.hay_off.size(); ++g) {
    const std::size_t b = r.hay_off[g], f = r.hay_off[g + 1];
    if (b == f) continue;
    if (R == kPrecedes) {
      int mn = INT_MAX, mx = -1;
      for (std::size_t k = f; k-- > b;) {
        mn = std::min(mn, e[k]);
        mx = std::max(mx, e[k]);
        lo_best[k] = mn;
        hi_best[k] = mx;
      }
    } else {
      int mn = INT_MAX, mx = -1;
      for (std::size_t k = b; k < f; ++k) {
        mn = std::min(mn, e[k]);
        mx = std::max(mx, e[k]);
        lo_best[k] = mn;
        hi_best[k] = mx;
      }
    }
  }
  add_work(m);
}

template <Relation R, Pick P>
SEXP ranged_locate_one(const JoinInput& in, bool keep) {
  const Runs r = ranged_runs<R>(in);
  const SelfSkip skip = self_skip(in, R, false);
  const R_xlen_t n = in.x.length();
  std::vector<int>& best = scratch<int>();
  best.assign(static_cast<std::size_t>(n), -1);
  std::vector<int>& lo_best = scratch<int>();
  std::vector<int>& hi_best = scratch<int>();
  if (kNested<R> && P != kPickAny) nested_extremes<R>(r, lo_best, hi_best);
  const int* e = r.elts.data();
  for (R_xlen_t i = 0; i < n; ++i) {
    const int lo = r.lo[static_cast<std::size_t>(i)], hi = r.hi[static_cast<std::size_t>(i)];
    if (lo >= hi) continue;
    int& b = best[static_cast<std::size_t>(i)];
    if (kNested<R> && P != kPickAny) {
      const int at = R == kPrecedes ? lo : hi - 1;
      b = P == kPickFirst ? lo_best[static_cast<std::size_t>(at)] : hi_best[static_cast<std::size_t>(at)];
      continue;
    }
    for (int k = lo; k < hi; ++k) {
      const int j = e[k];
      if (!kept(skip, static_cast<int>(i), j)) continue;
      if (P == kPickAny) {
        b = j;
        break;
      }
      if (b < 0 || (P == kPickFirst ? j < b : j > b)) b = j;
    }
    add_work(static_cast<std::size_t>(hi - lo));
  }
  return best_pairs_frame(best, n, keep);
}

// Every match, written straight into its place: counts first, then each
// needle's run in haystack order. A run of a nested relation holds the run
// of the needle before it in the walk, so the walk keeps the growing set in
// order, merging in what each needle adds, instead of sorting every run.
template <Relation R>
SEXP ranged_locate_all(const JoinInput& in, bool keep) {
  const Runs r = ranged_runs<R>(in);
  const SelfSkip skip = self_skip(in, R, true);
  const R_xlen_t n = in.x.length();
  std::vector<std::size_t>& slot = scratch<std::size_t>();
  slot.resize(static_cast<std::size_t>(n) + 1);
  std::vector<int>& count = scratch<int>();
  count.resize(static_cast<std::size_t>(n));
  long long rows = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int c = run_count(r, skip, static_cast<int>(i));
    count[i] = c;
    slot[i] = static_cast<std::size_t>(rows);
    rows += c > 0 ? c : (keep ? 1 : 0);
  }
  if (rows > INT_MAX) stop_overlap_rows(rows);
  slot[n] = static_cast<std::size_t>(rows);
  SEXP nd = protect(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(rows)));
  SEXP hs = protect(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(rows)));
  int* pn = INTEGER(nd);
  int* ph = INTEGER(hs);
  const int* e = r.elts.data();
  for (R_xlen_t i = 0; i < n; ++i) {
    if (!kNested<R> && i + static_cast<R_xlen_t>(kAhead) < n) __builtin_prefetch(e + r.lo[i + kAhead]);
    const std::size_t at = slot[i], to = slot[i + 1];
    for (std::size_t k = at; k < to; ++k) pn[k] = static_cast<int>(i) + 1;
    const int c = count[i];
    if (c == 0) {
      if (keep && to > at) ph[at] = NA_INTEGER;
      continue;
    }
    if (kNested<R>) continue;
    int* out = ph + at;
    int w = 0;
    for (int k = r.lo[i]; k < r.hi[i]; ++k) {
      const int j = e[k];
      if (kept(skip, static_cast<int>(i), j)) out[w++] = j + 1;
    }
    if (w > 1) std::sort(out, out + w);
  }
  add_work(2 * static_cast<std::size_t>(rows) + static_cast<std::size_t>(n));
  if (kNested<R>) {
    std::vector<int>& cur = scratch<int>();
    std::vector<int>& fresh = scratch<int>();
    std::vector<int>& merged = scratch<int>();
    for (std::size_t g = 0; g + 1 < r.needle_off.size(); ++g) {
      cur.clear();
      const std::size_t b = r.needle_off[g], f = r.needle_off[g + 1];
      // precedes: later needles' runs are shorter, so walk backwards
      std::size_t edge = R == kPrecedes ? r.hay_off[g + 1] : r.hay_off[g];
      for (std::size_t s = 0; s < f - b; ++s) {
        const int i = r.order[R == kPrecedes ? f - 1 - s : b + s];
        const std::size_t lo = static_cast<std::size_t>(r.lo[static_cast<std::size_t>(i)]);
        const std::size_t hi = static_cast<std::size_t>(r.hi[static_cast<std::size_t>(i)]);
        if (lo >= hi) continue;
        const std::size_t from = R == kPrecedes ? lo : edge, until = R == kPrecedes ? edge : hi;
        if (until > from) {
          fresh.assign(e + from, e + until);
          std::sort(fresh.begin(), fresh.end());
          merged.resize(cur.size() + fresh.size());
          std::merge(cur.begin(), cur.end(), fresh.begin(), fresh.end(), merged.begin());
          cur.swap(merged);
          edge = R == kPrecedes ? lo : hi;
        }
        int* out = ph + slot[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < cur.size(); ++k) out[k] = cur[k] + 1;
        add_work(cur.size() + (until > from ? until - from : 0));
      }
    }
  }
  return make_pairs_frame(nd, hs, static_cast<R_xlen_t>(rows));
}

Relation join_relation(const StringArg& type) { return parse_relation(type, kAllenCount); }

Pick parse_pick(const StringArg& multiple, bool& all) {
  all = false;
  if (multiple.equals("all")) {
    all = true;
    return kPickAny;
  }
  if (multiple.equals("first")) return kPickFirst;
  if (multiple.equals("last")) return kPickLast;
  if (multiple.equals("any")) return kPickAny;
  stop("`multiple` must be \"all\", \"first\", \"last\" or \"any\", not %s.",
       multiple.is_na() ? "NA" : ("\"" + multiple.bytes() + "\"").c_str());
}

SEXP locate_related(const JoinInput& in, const StringArg& type, const StringArg& multiple, bool keep) {
  const Relation r = join_relation(type);
  bool all = false;
  const Pick pick = parse_pick(multiple, all);
  return with_relation(r, [&](auto rel) -> SEXP {
    constexpr Relation R = decltype(rel)::value;
    if constexpr (!kSwept<R>) {
      if (all) return ranged_locate_all<R>(in, keep);
      switch (pick) {
        case kPickFirst: return ranged_locate_one<R, kPickFirst>(in, keep);
        case kPickLast: return ranged_locate_one<R, kPickLast>(in, keep);
        default: return ranged_locate_one<R, kPickAny>(in, keep);
      }
    } else {
      if (all) return locate_all<R>(in, keep);
      switch (pick) {
        case kPickFirst: return locate_one<R, kPickFirst>(in, keep);
        case kPickLast: return locate_one<R, kPickLast>(in, keep);
        default: return locate_one<R, kPickAny>(in, keep);
      }
    }
  });
}

// Counts, or whether there is any, per needle; NA for an NA needle.
template <Relation R>
SEXP swept_tally(const JoinInput& in, bool detect) {
  const R_xlen_t n = in.x.length();
  SEXP out = protect(Rf_allocVector(detect ? LGLSXP : INTSXP, n));
  int* res = detect ? LOGICAL(out) : INTEGER(out);
  if (detect) {
    std::vector<int>& best = scratch<int>();
    best.assign(static_cast<std::size_t>(n), -1);
    BestOut<kPickAny> sink{best.data()};
    find_related<R>(in, sink);
    for (R_xlen_t i = 0; i < n; ++i) res[i] = best[i] >= 0;
  } else {
    std::fill(res, res + n, 0);
    CountOut sink{res};
    find_related<R>(in, sink);
  }
  for (R_xlen_t i = 0; i < n; ++i) {
    if (in.x.size(i) == NA_INTEGER) res[i] = detect ? NA_LOGICAL : NA_INTEGER;
  }
  add_work(static_cast<std::size_t>(n));
  return out;
}

SEXP tally_related(const JoinInput& in, const StringArg& type, bool detect) {
  return with_relation(join_relation(type), [&](auto rel) -> SEXP {
    constexpr Relation R = decltype(rel)::value;
    if constexpr (kSwept<R>) {
      return swept_tally<R>(in, detect);
    } else {
      return ranged_count<R>(in, detect);
    }
  });
}

// No ids on either side: the whole vectors.
KeyGroups join_keys(const SpansetVectorView& x, const SpansetVectorView& y, const Integers& x_group,
                    const Integers& y_group, const Integers& n_groups) {
  if (x_group.size() == 0 && y_group.size() == 0) {
    read_group_count(n_groups);
    return kNoKeys;
  }
  return two_sided_keys(x.length(), x.names.size, y.length(), y.names.size, x_group, y_group, n_groups);
}

}  // namespace

// Element by element, whether x stands in relation `type` to y, read off the
// two hulls; NA where either is NA.
// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_relates_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y,
                                                chronoset::StringArg type) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView xv(x, kSpansetX);
    const SpansetVectorView yv(y, kSpansetY);
    const Relation r = parse_relation(type, kRelationCount);
    const R_xlen_t n = common_length(xv, yv);
    if (n == 0) return protect(Rf_allocVector(LGLSXP, 0));
    return with_relation(r, [&](auto rel) -> SEXP {
      constexpr Relation R = decltype(rel)::value;
      return with_recycling(xv, yv, n, [](const auto& xs, const auto& ys, R_xlen_t m) {
        return spanset_relate_impl(xs, ys, HullRelates<R>(), m);
      });
    });
  }));
}

// Joins: needle i and haystack element j pair when needle i stands in
// relation `type` to j, within key groups when ids are given (x_group and
// y_group both empty for none).
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_relates_cpp(chronoset::SpansetArg x_rec, chronoset::SpansetArg y_rec,
                                              chronoset::Integers x_group, chronoset::Integers y_group,
                                              chronoset::Integers n_groups, chronoset::StringArg type,
                                              chronoset::StringArg multiple, chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    const JoinInput in{x, y, join_keys(x, y, x_group, y_group, n_groups), false};
    return locate_related(in, type, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_spanset_count_relates_cpp(chronoset::SpansetArg x_rec, chronoset::SpansetArg y_rec,
                                                      chronoset::Integers x_group, chronoset::Integers y_group,
                                                      chronoset::Integers n_groups, chronoset::StringArg type) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    const JoinInput in{x, y, join_keys(x, y, x_group, y_group, n_groups), false};
    return tally_related(in, type, false);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_detect_relates_cpp(chronoset::SpansetArg x_rec, chronoset::SpansetArg y_rec,
                                                       chronoset::Integers x_group, chronoset::Integers y_group,
                                                       chronoset::Integers n_groups, chronoset::StringArg type) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    const SpansetVectorView y(y_rec, kSpansetY);
    const JoinInput in{x, y, join_keys(x, y, x_group, y_group, n_groups), false};
    return tally_related(in, type, true);
  }));
}

// Self-joins, optionally within key groups (`group` empty for none): an
// element never pairs with itself; listed "equals" pairs appear once.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_locate_relates_self_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                           chronoset::Integers n_groups, chronoset::StringArg type,
                                           chronoset::StringArg multiple, chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    const JoinInput in{x, x, self_keys(x.length(), x.names.size, group, n_groups), true};
    return locate_related(in, type, multiple, keep_unmatched);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_count_relates_self_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                   chronoset::Integers n_groups, chronoset::StringArg type) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    const JoinInput in{x, x, self_keys(x.length(), x.names.size, group, n_groups), true};
    return tally_related(in, type, false);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_detect_relates_self_cpp(chronoset::SpansetArg x_rec, chronoset::Integers group,
                                                    chronoset::Integers n_groups, chronoset::StringArg type) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec);
    const JoinInput in{x, x, self_keys(x.length(), x.names.size, group, n_groups), true};
    return tally_related(in, type, true);
  }));
}
