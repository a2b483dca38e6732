#include "nearest.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "buffer.h"
#include "join_keys.h"
#include "overlaps.h"
#include "squash.h"

using namespace chronoset;

namespace {

enum Direction { kEither, kBefore, kAfter };
enum Multiple { kAll, kFirst, kLast, kAnyOne };

Direction parse_direction(const StringArg& d) {
  if (d.equals("before")) return kBefore;
  if (d.equals("after")) return kAfter;
  return kEither;
}

Multiple parse_multiple(const StringArg& multiple) {
  if (multiple.equals("first")) return kFirst;
  if (multiple.equals("last")) return kLast;
  if (multiple.equals("any")) return kAnyOne;
  return kAll;
}

double read_max_distance(const Doubles& d) {
  if (d.size() != 1) stop("`max_distance` must be a single number, not %lld of them.",
                          static_cast<long long>(d.size()));
  const double v = d.data()[0];
  if (!(v >= 0)) stop("`max_distance` must be a number of seconds at least 0.");
  return v;
}

// ---- gathering -----------------------------------------------------------------
//
// Spans go into one array per side, tagged with their element and in element
// order, so that a stable sort leaves spans of equal key in position order:
// a run of ties is then already in the order the result lists it.

void gather(const SpansetVectorView& view, bool hulls, std::vector<TaggedSpan>& out) {
  bool multi = false;
  gather_spans(view, hulls, false, out, multi);
}

void gather(const PointVectorView& view, bool, std::vector<TaggedSpan>& out) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.length_name(), n);
  out.reserve(static_cast<std::size_t>(n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const double p = view.points[i];
    if (!std::isnan(p)) out.emplace_back(p, p, static_cast<int>(i));
  }
  add_work(static_cast<std::size_t>(n));
}

// Needles for "either side": only the spans that can be nearest to some
// haystack span. Those are each element's first and last span, and for every
// haystack span starting inside the element's hull, the element's spans on
// either side of that start (one of which meets it, if any does). Whatever
// lies between them is farther from everything than they are, and a pair
// that meets is found through one of its meeting spans as well as through
// all. So an element of many spans among few haystack spans costs a
// search per haystack span, not a span written and sorted per span of its
// own, and the walk over the kept spans gives what the walk over all gives.
// `hs` must be sorted by start.
void gather_near(const SpansetVectorView& view, const std::vector<TaggedSpan>& hs,
                 std::vector<TaggedSpan>& out) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.names.size, n);
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  auto start_less = [](double v, const TaggedSpan& h) { return v < h.start; };
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0) continue;
    const int k = e.size;
    check_no_nan(e, i, view.names);
    const int elt = static_cast<int>(i);
    // Haystack spans starting in (first start, last end].
    std::size_t lo = 0, hi = 0;
    if (k > 2) {
      lo = static_cast<std::size_t>(std::upper_bound(hs.begin(), hs.end(), e.starts[0], start_less) - hs.begin());
      hi = static_cast<std::size_t>(std::upper_bound(hs.begin() + lo, hs.end(), e.ends[k - 1], start_less) -
                                    hs.begin());
    }
    // Searching beats reading only while the haystack spans inside are few.
    if (k <= 2 || (hi - lo) >= static_cast<std::size_t>(k) / 32) {
      for (int j = 0; j < k; ++j) out.emplace_back(e.starts[j], e.ends[j], elt);
      continue;
    }
    int last = 0;
    out.emplace_back(e.starts[0], e.ends[0], elt);
    for (std::size_t q = lo; q < hi; ++q) {
      // The last span starting at or before this haystack start, and the next.
      const int at = static_cast<int>(std::upper_bound(e.starts, e.starts + k, hs[q].start) - e.starts) - 1;
      for (int j = at; j <= at + 1 && j < k; ++j) {
        if (j > last) {
          out.emplace_back(e.starts[j], e.ends[j], elt);
          last = j;
        }
      }
    }
    if (k - 1 > last) out.emplace_back(e.starts[k - 1], e.ends[k - 1], elt);
    add_work(hi - lo);
  }
}

void gather_near(const PointVectorView& view, const std::vector<TaggedSpan>&, std::vector<TaggedSpan>& out) {
  gather(view, false, out);
}

// One element's key (a time) and its position: what the as-of sweep reads.
struct KeyElt {
  double start;
  int elt;
};

// The key of every element for a sweep before (after, with `first`
// reversed): a needle's first start (or last end, negated) against a
// haystack element's last end (or first start, negated), read straight from
// the view, with no span list in between.
void gather_keys(const SpansetVectorView& view, bool first, bool negate, std::vector<KeyElt>& out) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.names.size, n);
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0) continue;
    check_no_nan(e, i, view.names);
    const double v = first ? e.starts[0] : e.ends[e.size - 1];
    out.push_back(KeyElt{negate ? -v : v, static_cast<int>(i)});
  }
}

void gather_keys(const PointVectorView& view, bool, bool negate, std::vector<KeyElt>& out) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.length_name(), n);
  out.clear();
  out.reserve(static_cast<std::size_t>(n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const double p = view.points[i];
    if (!std::isnan(p)) out.push_back(KeyElt{negate ? -p : p, static_cast<int>(i)});
  }
  add_work(static_cast<std::size_t>(n));
}

// Sorts records that are nearly in order already by insertion, stably: a
// haystack sorted by start and keyed by its ends is the common case, each
// end a few places from where it belongs. A budget of moves keeps any other
// input from going quadratic; past it, the records are left a permutation
// with equal keys still in their first order, for the radix sort to finish.
template <class T>
bool insertion_sorted(T* v, std::size_t n) {
  const std::size_t budget = 4 * n;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!(v[i].start < v[i - 1].start)) continue;
    const T x = v[i];
    std::size_t j = i;
    do {
      v[j] = v[j - 1];
      --j;
    } while (j > 0 && x.start < v[j - 1].start && ++moves < budget);
    v[j] = x;
    if (moves >= budget) {
      add_work(n);
      return false;
    }
  }
  add_work(n + moves);
  return true;
}

// Whether records look nearly in order, from how often the first few step
// back: insertion pays only then, and on records in random order it would
// spend its whole budget of moves before giving up.
template <class T>
bool few_descents(const T* v, std::size_t n) {
  const std::size_t m = n < 256 ? n : 256;
  std::size_t down = 0;
  for (std::size_t i = 1; i < m; ++i) down += v[i].start < v[i - 1].start;
  return down * 8 <= m;
}

// By start, ties by element. Gathered spans come in element order and the
// radix sort is stable, so only the small-input sort needs the tie-break.
template <class T>
void sort_range(T* a, std::size_t n, std::size_t radix_min) {
  auto less = [](const T& p, const T& q) {
    return p.start < q.start || (p.start == q.start && p.elt < q.elt);
  };
  if (std::is_sorted(a, a + n, less)) return;
  if (n < 64) {
    std::sort(a, a + n, less);
    return;
  }
  if (few_descents(a, n) && insertion_sorted(a, n)) return;
  if (n < radix_min) {
    std::sort(a, a + n, less);
    return;
  }
  std::vector<T>& tmp = scratch<T>();
  radix_sort_by_key(a, n, tmp, [](const T& x) { return x.start; });
  tmp = std::vector<T>();
}

template <class T>
void sort_by_start(std::vector<T>& a) { sort_range(a.data(), a.size(), kRadixMin); }

// Key groups of small to middling size sort faster one by one, in cache, by
// comparison than through a radix sort's histograms each.
constexpr std::size_t kGroupRadixMin = std::size_t(1) << 14;

// Both sides sorted by start within their key groups, ties in element order,
// and the stretches of every group. Grouping first reads the group ids in
// element order, as the spans were gathered, rather than at random after a
// sort by time.
//
// Many small groups are the exception: there one radix sort of the whole side
// by start, and the stable grouping after it, cost less than a comparison
// sort per group.
template <class T>
void sort_within_groups(std::vector<T>& ns, std::vector<T>& hs,
                        const KeyGroups& keys, Stretches& nst, Stretches& hst) {
  const std::size_t total = ns.size() + hs.size();
  const bool whole = !keys.grouped ||
                     (total >= 2 * kRadixMin && total / (2 * static_cast<std::size_t>(keys.count) + 1) < kGroupRadixMin);
  if (whole) {
    sort_by_start(ns);
    sort_by_start(hs);
  }
  nst = group_stretches(ns, keys.grouped, keys.x, keys.count);
  hst = group_stretches(hs, keys.grouped, keys.y, keys.count);
  if (whole) return;
  for (int g = 0; g < keys.count; ++g) {
    sort_range(ns.data() + nst.begin(g), nst.end(g) - nst.begin(g), kGroupRadixMin);
    sort_range(hs.data() + hst.begin(g), hst.end(g) - hst.begin(g), kGroupRadixMin);
  }
  add_work(static_cast<std::size_t>(keys.count));
}

// One match per needle: the smallest position, the largest, or the first
// found (-1 for "none yet").
template <Multiple Mode>
inline void choose(int& b, int lo_elt, int hi_elt) {
  if (Mode == kFirst) {
    if (b < 0 || lo_elt < b) b = lo_elt;
  } else if (Mode == kLast) {
    if (hi_elt > b) b = hi_elt;
  } else if (b < 0) {
    b = lo_elt;
  }
}

// ---- before and after: whole elements, one key each ------------------------------
//
// "Before" pairs a needle's first start with the last ends of the haystack:
// the matches are the elements whose last end is the largest at or before
// it. "After" is the same in reversed time (last end against first starts),
// so it runs the same sweep on negated keys. One element is one key on either
// side, so every needle's matches are one run of equal keys in the sorted
// haystack, and the result is written straight from the runs.

SEXP make_nearest_frame(SEXP nd, SEXP hs, SEXP dist, R_xlen_t rows) {
  static const char* const names[] = {"needles", "haystack", "distance"};
  const SEXP columns[] = {nd, hs, dist};
  return make_data_frame(names, columns, 3, rows);
}

struct Columns {
  int* needles;
  int* haystack;
  double* distance;
  SEXP frame;
};

Columns alloc_columns(R_xlen_t rows) {
  if (rows > INT_MAX) stop_overlap_rows(static_cast<long long>(rows));
  SEXP nd = protect(Rf_allocVector(INTSXP, rows));
  SEXP hs = protect(Rf_allocVector(INTSXP, rows));
  SEXP ds = protect(Rf_allocVector(REALSXP, rows));
  return Columns{INTEGER(nd), INTEGER(hs), REAL(ds), make_nearest_frame(nd, hs, ds, rows)};
}

// The frame of at most one match per needle: `pick[i]` its haystack element
// (-1 for none, a row of NA with `keep`) at distance `dist[i]`.
SEXP one_match_frame(const std::vector<int>& pick, const std::vector<double>& dist, R_xlen_t n, bool keep) {
  R_xlen_t rows = 0;
  for (R_xlen_t i = 0; i < n; ++i) rows += (pick[i] >= 0 || keep) ? 1 : 0;
  Columns out = alloc_columns(rows);
  R_xlen_t r = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int b = pick[i];
    if (b < 0 && !keep) continue;
    out.needles[r] = static_cast<int>(i) + 1;
    out.haystack[r] = b < 0 ? NA_INTEGER : b + 1;
    out.distance[r++] = b < 0 ? NA_REAL : dist[i];
  }
  add_work(static_cast<std::size_t>(n));
  return out.frame;
}

// The smallest and largest element among the haystack spans before each
// point of the sorted order and from it on: the ties of a needle at infinite
// distance, which can be every span on one side. Built only when such a
// needle turns up.
struct Extremes {
  std::vector<int>& pre_min;  // over spans [0, p]
  std::vector<int>& pre_max;
  std::vector<int>& suf_min;  // over spans [p, m)
  std::vector<int>& suf_max;
  bool built;
};

template <class T>
void build_extremes(const std::vector<T>& hs, const Stretches& st, Extremes& ext) {
  if (ext.built) return;
  const std::size_t m = hs.size();
  ext.pre_min.resize(m);
  ext.pre_max.resize(m);
  ext.suf_min.resize(m);
  ext.suf_max.resize(m);
  // Ties never reach across key groups, so each stretch starts afresh.
  for (int g = 0; g < st.count; ++g) {
    const std::size_t b = st.begin(g), e = st.end(g);
    for (std::size_t p = b; p < e; ++p) {
      const int x = hs[p].elt;
      ext.pre_min[p] = p == b ? x : std::min(x, ext.pre_min[p - 1]);
      ext.pre_max[p] = p == b ? x : std::max(x, ext.pre_max[p - 1]);
    }
    for (std::size_t p = e; p-- > b;) {
      const int x = hs[p].elt;
      ext.suf_min[p] = p + 1 == e ? x : std::min(x, ext.suf_min[p + 1]);
      ext.suf_max[p] = p + 1 == e ? x : std::max(x, ext.suf_max[p + 1]);
    }
  }
  add_work(2 * m + static_cast<std::size_t>(st.count));
  ext.built = true;
}

// The sweep of every keyed as-of join: each needle of a key group against
// the haystack starts of its group at or before it, both sorted. `visit(i,
// h0, run, p, d)` gets needle element i, the group's first haystack record
// h0, the run [run, p) of records at the largest start not after the needle,
// and the distance d, for every needle within `max_distance`.
template <class T, class Visit>
void sweep_before(const std::vector<T>& ns, const std::vector<T>& hs, const Stretches& nst,
                  const Stretches& hst, double max_distance, Visit&& visit) {
  for (int g = 0; g < nst.count; ++g) {
    const std::size_t h0 = hst.begin(g), m = hst.end(g);
    std::size_t p = h0, run = h0;
    for (std::size_t k = nst.begin(g); k < nst.end(g); ++k) {
      if ((k & 4095) == 4095) add_work(4096);
      const double a = ns[k].start;
      while (p < m && hs[p].start <= a) {
        if (p == h0 || hs[p].start != hs[p - 1].start) run = p;
        ++p;
      }
      if (p == h0) continue;
      const double e = hs[p - 1].start;
      const double d = a > e ? a - e : 0.0;
      if (!(d <= max_distance)) continue;
      visit(ns[k].elt, h0, run, p, d);
    }
  }
  add_work(ns.size() + hs.size() + static_cast<std::size_t>(nst.count));
}

// One match per needle, chosen while the sweep stands at its run of the
// haystack (in cache then), so that nothing is read back at random later.
template <Multiple Mode, class T>
SEXP keyed_one(const std::vector<T>& ns, const std::vector<T>& hs,
               const Stretches& nst, const Stretches& hst, R_xlen_t n, double max_distance,
               bool keep) {
  std::vector<int>& pick = scratch<int>();
  std::vector<double>& dist = scratch<double>();
  pick.assign(static_cast<std::size_t>(n), -1);
  dist.resize(static_cast<std::size_t>(n));
  Extremes ext{scratch<int>(), scratch<int>(), scratch<int>(), scratch<int>(), false};
  sweep_before(ns, hs, nst, hst, max_distance,
               [&](int i, std::size_t h0, std::size_t run, std::size_t p, double d) {
                 int pk = Mode == kLast ? hs[p - 1].elt : hs[run].elt;
                 if (d == R_PosInf && hs[h0].start != hs[p - 1].start) {
                   // At an infinite distance every key before the needle ties.
                   build_extremes(hs, hst, ext);
                   pk = Mode == kLast ? ext.pre_max[p - 1] : ext.pre_min[p - 1];
                 }
                 pick[i] = pk;
                 dist[i] = d;
               });
  return one_match_frame(pick, dist, n, keep);
}

template <Multiple Mode, class T>
SEXP keyed_runs(std::vector<T>& ns, std::vector<T>& hs, R_xlen_t n,
                double max_distance, bool keep, const KeyGroups& keys) {
  Stretches nst{nullptr, 0}, hst{nullptr, 0};
  sort_within_groups(ns, hs, keys, nst, hst);
  if (Mode != kAll) return keyed_one<Mode, T>(ns, hs, nst, hst, n, max_distance, keep);
  std::vector<int>& lo = scratch<int>();
  std::vector<int>& hi = scratch<int>();
  std::vector<double>& dist = scratch<double>();
  lo.assign(static_cast<std::size_t>(n), 0);
  hi.assign(static_cast<std::size_t>(n), 0);
  dist.assign(static_cast<std::size_t>(n), 0.0);
  sweep_before(ns, hs, nst, hst, max_distance,
               [&](int i, std::size_t h0, std::size_t run, std::size_t p, double d) {
                 // At an infinite distance every key before the needle ties,
                 // not only the run of the largest one.
                 lo[i] = static_cast<int>(d == R_PosInf ? h0 : run);
                 hi[i] = static_cast<int>(p);
                 dist[i] = d;
               });
  Extremes ext{scratch<int>(), scratch<int>(), scratch<int>(), scratch<int>(), false};
  std::vector<int>& ties = scratch<int>();

  R_xlen_t rows = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int c = hi[i] - lo[i];
    rows += c > 0 ? (Mode == kAll ? c : 1) : (keep ? 1 : 0);
  }
  Columns out = alloc_columns(rows);
  R_xlen_t r = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int a = lo[i], b = hi[i];
    if (a == b) {
      if (keep) {
        out.needles[r] = static_cast<int>(i) + 1;
        out.haystack[r] = NA_INTEGER;
        out.distance[r++] = NA_REAL;
      }
      continue;
    }
    // A run of one key is in haystack order already; ties across keys (at
    // an infinite distance) are not.
    const bool across = hs[a].start != hs[b - 1].start;
    if (Mode == kAll) {
      if (across) {
        ties.resize(static_cast<std::size_t>(b - a));
        for (int q = a; q < b; ++q) ties[q - a] = hs[q].elt;
        std::sort(ties.begin(), ties.end());
      }
      for (int q = a; q < b; ++q) {
        out.needles[r] = static_cast<int>(i) + 1;
        out.haystack[r] = (across ? ties[q - a] : hs[q].elt) + 1;
        out.distance[r++] = dist[i];
      }
      add_work(static_cast<std::size_t>(b - a));
    } else {
      int pick = Mode == kLast ? hs[b - 1].elt : hs[a].elt;
      if (across) {
        // Only a prefix of the stretch, up to b, ties this way.
        build_extremes(hs, hst, ext);
        pick = Mode == kLast ? ext.pre_max[b - 1] : ext.pre_min[b - 1];
      }
      out.needles[r] = static_cast<int>(i) + 1;
      out.haystack[r] = pick + 1;
      out.distance[r++] = dist[i];
    }
  }
  add_work(static_cast<std::size_t>(n));
  return out.frame;
}

// ---- either side: span by span -----------------------------------------------------
//
// Both sides sorted by start. For a needle span [a, b], let p count the
// haystack spans starting at or before a. It meets one of them iff the
// largest end among them reaches a, and one of the rest iff the next start is
// at or before b. Otherwise the nearest spans are the ones with that largest
// end (before it) and the ones sharing that next start (after it).
//
// For ties without enumerating them, the haystack prefix keeps, at every p,
// the chain of spans holding its largest end (each span links to the one
// that held it before, or to none when it raised it), with the smallest and
// largest element along the chain; a run of equal starts knows where it
// ends. So a needle span costs O(1) unless every tie is wanted, when it costs
// the ties it reports.

struct Prefix {
  std::vector<double>& max_end;  // largest end among spans [0, p]
  std::vector<int>& holder;      // the last span in [0, p] with that end
  std::vector<int>& link;        // previous span with the same largest end, or -1
  std::vector<int>& chain_min;   // smallest element along the chain from a span
  std::vector<int>& chain_max;
  std::vector<int>& run_last;    // last span of the run of equal starts
};

void build_prefix(const std::vector<TaggedSpan>& hs, const Stretches& st, Prefix& px) {
  const std::size_t m = hs.size();
  px.max_end.resize(m);
  px.holder.resize(m);
  px.link.resize(m);
  px.chain_min.resize(m);
  px.chain_max.resize(m);
  px.run_last.resize(m);
  for (int g = 0; g < st.count; ++g) {
    const std::size_t b = st.begin(g), z = st.end(g);
    for (std::size_t p = b; p < z; ++p) {
      if ((p & 4095) == 4095) add_work(4096);
      const double e = hs[p].end;
      const int elt = hs[p].elt;
      const int q = static_cast<int>(p);
      if (p == b || e > px.max_end[p - 1]) {
        px.max_end[p] = e;
        px.holder[p] = q;
        px.link[p] = -1;
        px.chain_min[p] = px.chain_max[p] = elt;
      } else if (e == px.max_end[p - 1]) {
        const int prev = px.holder[p - 1];
        px.max_end[p] = e;
        px.holder[p] = q;
        px.link[p] = prev;
        px.chain_min[p] = std::min(elt, px.chain_min[prev]);
        px.chain_max[p] = std::max(elt, px.chain_max[prev]);
      } else {
        px.max_end[p] = px.max_end[p - 1];
        px.holder[p] = px.holder[p - 1];
        px.link[p] = -1;
        px.chain_min[p] = px.chain_max[p] = elt;
      }
    }
    for (std::size_t p = z; p-- > b;) {
      px.run_last[p] = (p + 1 < z && hs[p + 1].start == hs[p].start) ? px.run_last[p + 1]
                                                                       : static_cast<int>(p);
    }
  }
  add_work(2 * m + static_cast<std::size_t>(st.count));
}

template <Multiple Mode>
SEXP either_side(std::vector<TaggedSpan>& ns, std::vector<TaggedSpan>& hs, R_xlen_t n,
                 double max_distance, bool keep, const KeyGroups& keys) {
  // Needles of one span each (gathered in element order, so no element
  // repeats) keep their distances by span, in the sorted order the passes
  // walk, instead of by needle position, which those passes would visit at
  // random.
  bool multi = false;
  for (std::size_t k = 1; k < ns.size() && !multi; ++k) multi = ns[k].elt == ns[k - 1].elt;
  sort_by_start(ns);
  sort_by_start(hs);
  const Stretches nst = group_stretches(ns, keys.grouped, keys.x, keys.count);
  const Stretches hst = group_stretches(hs, keys.grouped, keys.y, keys.count);
  const std::size_t nn = ns.size();
  if (hs.size() > static_cast<std::size_t>(INT_MAX)) stop("`haystack` has more spans than an integer can count.");
  Prefix px{scratch<double>(), scratch<int>(), scratch<int>(),
            scratch<int>(),    scratch<int>(), scratch<int>()};
  build_prefix(hs, hst, px);

  // First pass: the distance of each needle span (0 where it meets the
  // haystack, NaN where the haystack is empty) and of each needle; where
  // each needle span left the pointer.
  std::vector<double>& dist = scratch<double>();
  dist.assign(static_cast<std::size_t>(n), NA_REAL);
  std::vector<double>& span_d = scratch<double>();
  span_d.resize(nn);
  std::vector<int>& at = scratch<int>();
  at.resize(nn);
  std::vector<int>& pick = scratch<int>();
  if (Mode != kAll) pick.assign(static_cast<std::size_t>(n), -1);
  bool any_meet = false;
  for (int g = 0; g < nst.count; ++g) {
    const std::size_t h0 = hst.begin(g), m = hst.end(g);
    std::size_t p = h0;
    for (std::size_t k = nst.begin(g); k < nst.end(g); ++k) {
      if ((k & 4095) == 4095) add_work(4096);
      const double a = ns[k].start, b = ns[k].end;
      while (p < m && hs[p].start <= a) ++p;
      at[k] = static_cast<int>(p);
      const bool meets_earlier = p > h0 && px.max_end[p - 1] >= a;
      double d = NA_REAL;
      if (meets_earlier || (p < m && hs[p].start <= b)) {
        // Any one match is the span just found; the others need the sweep.
        if (Mode == kAnyOne) {
          int& pk = pick[ns[k].elt];
          if (pk < 0) pk = meets_earlier ? hs[px.holder[p - 1]].elt : hs[p].elt;
        }
        d = 0.0;
        any_meet = true;
      } else {
        // Apart from every span: both gaps are positive, possibly infinite.
        if (p > h0) d = a - px.max_end[p - 1];
        if (p < m && !(hs[p].start - b >= d)) d = hs[p].start - b;
      }
      span_d[k] = d;
      if (multi && !std::isnan(d)) {
        double& di = dist[ns[k].elt];
        if (!(d >= di)) di = d;
      }
    }
  }
  add_work(nn + hs.size());

  std::vector<int>& pn = scratch<int>();
  std::vector<int>& ph = scratch<int>();
  if (any_meet && Mode != kAnyOne) {
    // Every pair that meets is a match at distance 0. Finding the first or
    // last of them walks them all, as span_locate_overlaps() does.
    std::vector<TaggedSpan>& act_n = scratch<TaggedSpan>();
    std::vector<TaggedSpan>& act_h = scratch<TaggedSpan>();
    for (int g = 0; g < nst.count; ++g) {
      const std::size_t n0 = nst.begin(g), h0 = hst.begin(g);
      if (nst.end(g) == n0 || hst.end(g) == h0) continue;
      sweep_pairs<true>(ns.data() + n0, nst.end(g) - n0, hs.data() + h0, hst.end(g) - h0, act_n,
                        act_h, [&](int i, int j) {
                          if (Mode == kAll) {
                            pn.push_back(i);
                            ph.push_back(j);
                          } else {
                            choose<Mode>(pick[i], j, j);
                          }
                        });
    }
    act_n = std::vector<TaggedSpan>();
    act_h = std::vector<TaggedSpan>();
  }

  // Second pass: the spans of needles that meet nothing, where they reach the
  // needle's distance, name its matches.
  Extremes ext{scratch<int>(), scratch<int>(), scratch<int>(), scratch<int>(), false};
  for (int g = 0; g < nst.count; ++g) {
    const std::size_t h0 = hst.begin(g), m = hst.end(g);
    for (std::size_t k = nst.begin(g); k < nst.end(g); ++k) {
      if ((k & 4095) == 4095) add_work(4096);
      const int i = ns[k].elt;
      const double d = multi ? dist[i] : span_d[k];
      // Distance 0 is a meeting, whose pairs the sweep has found.
      if (d == 0 || !(d <= max_distance)) continue;
      const double a = ns[k].start, b = ns[k].end;
      const std::size_t q = static_cast<std::size_t>(at[k]);
      if (d == R_PosInf) {
        // An infinite gap to the nearest span is an infinite gap to every
        // span on that side: all of them tie, not only the ones holding the
        // extreme end or start.
        const bool before = q > h0 && a - px.max_end[q - 1] == d;
        const bool after = q < m && hs[q].start - b == d;
        if (Mode == kAll) {
          const std::size_t from = before ? h0 : q, to = after ? m : q;
          for (std::size_t s = from; s < to; ++s) {
            pn.push_back(i);
            ph.push_back(hs[s].elt);
          }
          add_work(to - from + 1);
        } else {
          build_extremes(hs, hst, ext);
          if (before) choose<Mode>(pick[i], ext.pre_min[q - 1], ext.pre_max[q - 1]);
          if (after) choose<Mode>(pick[i], ext.suf_min[q], ext.suf_max[q]);
        }
        continue;
      }
      if (q > h0 && a - px.max_end[q - 1] == d) {
        const int h = px.holder[q - 1];
        if (Mode == kAll) {
          for (int s = h; s >= 0; s = px.link[s]) {
            pn.push_back(i);
            ph.push_back(hs[s].elt);
            add_work(1);
          }
        } else {
          choose<Mode>(pick[i], px.chain_min[h], px.chain_max[h]);
        }
      }
      if (q < m && hs[q].start - b == d) {
        const std::size_t last = static_cast<std::size_t>(px.run_last[q]);
        if (Mode == kAll) {
          for (std::size_t s = q; s <= last; ++s) {
            pn.push_back(i);
            ph.push_back(hs[s].elt);
          }
          add_work(last - q + 1);
        } else {
          choose<Mode>(pick[i], hs[q].elt, hs[last].elt);
        }
      }
    }
  }
  if (!multi) {
    for (std::size_t k = 0; k < nn; ++k) dist[ns[k].elt] = span_d[k];
  }
  add_work(2 * nn);
  hs = std::vector<TaggedSpan>();
  ns = std::vector<TaggedSpan>();

  if (Mode == kAll) {
    std::vector<int>& hay = scratch<int>();
    std::vector<int>& counts = scratch<int>();
    group_pairs(pn, ph, n, true, hay, counts);
    pn = std::vector<int>();
    ph = std::vector<int>();
    long long rows = 0;
    for (R_xlen_t i = 0; i < n; ++i) rows += counts[i] > 0 ? counts[i] : (keep ? 1 : 0);
    if (rows > INT_MAX) stop_overlap_rows(rows);
    Columns out = alloc_columns(static_cast<R_xlen_t>(rows));
    R_xlen_t r = 0;
    std::size_t s = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
      const int c = counts[i];
      if (c == 0) {
        if (keep) {
          out.needles[r] = static_cast<int>(i) + 1;
          out.haystack[r] = NA_INTEGER;
          out.distance[r++] = NA_REAL;
        }
        continue;
      }
      for (int a = 0; a < c; ++a) {
        out.needles[r] = static_cast<int>(i) + 1;
        out.haystack[r] = hay[s++] + 1;
        out.distance[r++] = dist[i];
      }
    }
    add_work(static_cast<std::size_t>(r));
    return out.frame;
  }

  return one_match_frame(pick, dist, n, keep);
}

// ---- dispatch -------------------------------------------------------------------------

template <Multiple Mode, class Needles, class Haystack>
SEXP locate(const Needles& x, const Haystack& y, Direction dir, double max_distance, bool keep,
            const KeyGroups& keys) {
  const R_xlen_t n = x.length();
  if (dir == kEither) {
    std::vector<TaggedSpan>& ns = scratch<TaggedSpan>();
    std::vector<TaggedSpan>& hs = scratch<TaggedSpan>();
    gather(y, false, hs);
    sort_by_start(hs);
    gather_near(x, hs, ns);
    return either_side<Mode>(ns, hs, n, max_distance, keep, keys);
  }
  // Each side becomes one key per element, in records of two thirds the size
  // of a span for the sorts to move.
  const bool before = dir == kBefore;
  std::vector<KeyElt>& nk = scratch<KeyElt>();
  std::vector<KeyElt>& hk = scratch<KeyElt>();
  gather_keys(x, before, !before, nk);
  gather_keys(y, !before, !before, hk);
  return keyed_runs<Mode>(nk, hk, n, max_distance, keep, keys);
}

template <class Needles, class Haystack>
SEXP locate_nearest(const Needles& x, const Haystack& y, const StringArg& direction,
                    const Doubles& max_distance, const StringArg& multiple, bool keep,
                    const KeyGroups& keys = kNoKeys) {
  const double maxd = read_max_distance(max_distance);
  const Direction dir = parse_direction(direction);
  switch (parse_multiple(multiple)) {
    case kFirst:
      return locate<kFirst>(x, y, dir, maxd, keep, keys);
    case kLast:
      return locate<kLast>(x, y, dir, maxd, keep, keys);
    case kAnyOne:
      return locate<kAnyOne>(x, y, dir, maxd, keep, keys);
    default:
      return locate<kAll>(x, y, dir, maxd, keep, keys);
  }
}

// A haystack of date-times is read as the instants it holds, in place; any
// other value as a span-set record. One dispatch per call.
template <class Run>
SEXP with_haystack(const SpansetArg& y, Run&& run) {
  const int type = TYPEOF(y.sexp);
  if (type == REALSXP || type == INTSXP || type == LGLSXP) {
    SEXP v = type == REALSXP ? y.sexp : protect(Rf_coerceVector(y.sexp, REALSXP));
    const double* p = read_doubles(v, scratch<double>());
    return run(PointVectorView(p, XLENGTH(v), "y"));
  }
  return run(SpansetVectorView(y, kSpansetY));
}
}  // namespace

// ---- routines ---------------------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::DoubleVector spanset_spanset_distance_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y) {
  return Rcpp::DoubleVector(guarded_compact([&]() -> SEXP {
    return distance(SpansetVectorView(x, kSpansetX),
                    SpansetVectorView(y, kSpansetY));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::DoubleVector spanset_intvl_distance_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                              chronoset::Doubles y_span) {
  return Rcpp::DoubleVector(guarded_compact([&]() -> SEXP {
    return distance(SpansetVectorView(x, kSpansetX),
                    IntvlVectorView(y_start, y_span, kIntvlY));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::DoubleVector intvl_spanset_distance_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                              chronoset::SpansetArg y) {
  return Rcpp::DoubleVector(guarded_compact([&]() -> SEXP {
    return distance(IntvlVectorView(x_start, x_span, kIntvlX),
                    SpansetVectorView(y, kSpansetY));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::DoubleVector intvl_intvl_distance_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                            chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::DoubleVector(guarded_compact([&]() -> SEXP {
    return distance(IntvlVectorView(x_start, x_span, kIntvlX),
                    IntvlVectorView(y_start, y_span, kIntvlY));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_nearest_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y,
                                              chronoset::StringArg direction,
                                              chronoset::Doubles max_distance,
                                              chronoset::StringArg multiple,
                                              chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView needles(x, kSpansetX);
    return with_haystack(y, [&](const auto& hay) {
      return locate_nearest(needles, hay, direction, max_distance, multiple, keep_unmatched);
    });
  }));
}

// Points as needles, and as the haystack (a date-time vector for `y`), are
// read in place: an as-of join of times against times builds no span sets.
// [[Rcpp::export(rng = false)]]
Rcpp::List point_spanset_locate_nearest_cpp(chronoset::Doubles x, chronoset::SpansetArg y,
                                            chronoset::StringArg direction,
                                            chronoset::Doubles max_distance,
                                            chronoset::StringArg multiple,
                                            chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const PointVectorView needles(x);
    return with_haystack(y, [&](const auto& hay) {
      return locate_nearest(needles, hay, direction, max_distance, multiple, keep_unmatched);
    });
  }));
}

// As-of and nearest joins within key groups: needle i meets haystack element
// j only when x_group[i] == y_group[j], both ids from 1 to n_groups.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_locate_nearest_by_cpp(
    chronoset::SpansetArg x_rec,
    chronoset::SpansetArg y_rec,
    chronoset::Integers x_group, chronoset::Integers y_group, chronoset::Integers n_groups,
    chronoset::StringArg direction, chronoset::Doubles max_distance, chronoset::StringArg multiple,
    chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView x(x_rec, kSpansetX);
    return with_haystack(y_rec, [&](const auto& y) {
      const KeyGroups keys =
          two_sided_keys(x.length(), x.names.size, y.length(), y.length_name(), x_group, y_group, n_groups);
      return locate_nearest(x, y, direction, max_distance, multiple, keep_unmatched, keys);
    });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List point_spanset_locate_nearest_by_cpp(
    chronoset::Doubles x, chronoset::SpansetArg y_rec, chronoset::Integers x_group, chronoset::Integers y_group,
    chronoset::Integers n_groups, chronoset::StringArg direction, chronoset::Doubles max_distance,
    chronoset::StringArg multiple, chronoset::Flag keep_unmatched) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const PointVectorView needles(x);
    return with_haystack(y_rec, [&](const auto& y) {
      const KeyGroups keys =
          two_sided_keys(needles.length(), "x", y.length(), y.length_name(), x_group, y_group, n_groups);
      return locate_nearest(needles, y, direction, max_distance, multiple, keep_unmatched, keys);
    });
  }));
}
