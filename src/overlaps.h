// Overlap joins between two whole span-set vectors (which elements of one meet
// which elements of the other), and the disjoint pieces and coverage depth of
// one vector.
//
// Everything runs off one sweep over spans sorted by start. A span is kept in
// an "active" list of its side until a later start finds it ended; each start
// scans the other side's active list, so every span it reads there is either
// a match (a result) or dropped for good, which keeps the sweep linear in
// spans plus matches.
#ifndef CHRONOSET_OVERLAPS_H
#define CHRONOSET_OVERLAPS_H

#include <Rcpp.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "chronoset_types.h"
#include "entry.h"
#include "join_keys.h"
#include "relations.h"
#include "views.h"

namespace chronoset {

// One span of an element, tagged with the element's 0-based position.
struct TaggedSpan {
  double start;
  double end;
  int elt;

  TaggedSpan() {}  // uninitialised on purpose, as Span in squash.h
  TaggedSpan(double s, double e, int i) : start(s), end(e), elt(i) {}
};

[[noreturn]] void stop_overlap_rows(long long rows);
[[noreturn]] void stop_overlap_length(const char* size_name, R_xlen_t n);

// Orders tagged spans by start (ties in any order: the sweep does not care).
void sort_tagged(std::vector<TaggedSpan>& a);

// The data frame of a join: integer columns "needles" and "haystack".
SEXP make_pairs_frame(SEXP needles, SEXP haystack, R_xlen_t rows);
// Its rows from the matches of each needle, grouped (counts[i] of them for
// needle i, in `hay` one group after the other, 0-based), with an NA row for
// a needle without any when `keep`.
SEXP grouped_pairs_frame(const std::vector<int>& hay, const std::vector<int>& counts, R_xlen_t n,
                         bool keep);
// Its rows from one match per needle (best[i], -1 for none).
SEXP best_pairs_frame(const std::vector<int>& best, R_xlen_t n, bool keep);
void sort_doubles(std::vector<double>& a);

// The spans of every non-NA element of `view`, tagged, in element order
// (`out` is cleared first). With `hulls`, one span per non-empty element from
// its first start to its last end. `skip_instants` leaves out zero-length
// spans. `multi` tells whether an element kept several spans.
void gather_spans(const SpansetVectorView& view, bool hulls, bool skip_instants,
                  std::vector<TaggedSpan>& out, bool& multi);

// The spans of every non-NA element of `view`, tagged and sorted by start.
// With `hulls`, one span per non-empty element from its first start to its
// last end. `skip_instants` leaves out zero-length spans (they meet nothing
// under open bounds).
void collect_spans(const SpansetVectorView& view, bool hulls, bool skip_instants,
                   std::vector<TaggedSpan>& out, bool& multi);

// Calls emit(a_elt, b_elt) once for every pair of spans, one from `a` and one
// from `b`, that share time: a point when Closed, more than a point if not.
// Both inputs sorted by start; under open bounds they hold no instants.
// A span ending at `end` meets one starting at s >= its own start when it is
// still running at s; with a gap, when it ended at most `gap` before s (less
// than `gap` under open bounds). `end >= s` first settles two equal
// infinities, where s - end is NaN.
template <bool Closed>
struct Alive {
  bool operator()(double end, double s) const { return Closed ? end >= s : end > s; }
};
template <bool Closed>
struct AliveWithin {
  double gap;
  bool operator()(double end, double s) const {
    return Closed ? (end >= s || s - end <= gap) : (end > s || s - end < gap);
  }
};

// Which pairs of meeting spans are reported: all of them, or those sharing at
// least `min` seconds (spans of one-span elements, where that is the time the
// elements share). A span that can no longer share `min` seconds with a
// span starting at s is dropped from the active list: `end - s < min`, the
// same arithmetic as the pair's own test, and NaN (both infinite) keeps it.
struct KeepAll {
  bool operator()(const TaggedSpan&, const TaggedSpan&) const { return true; }
};
struct KeepShared {
  double min;
  bool operator()(const TaggedSpan& x, const TaggedSpan& y) const {
    const double lo = x.start > y.start ? x.start : y.start;
    const double hi = x.end < y.end ? x.end : y.end;
    return hi > lo && hi - lo >= min;
  }
};
struct AliveShared {
  double min;
  bool operator()(double end, double s) const { return !(end - s < min); }
};

template <class IsAlive, class Keep, class Emit>
void sweep_pairs_keep(IsAlive alive, Keep keep, const TaggedSpan* a, std::size_t na,
                      const TaggedSpan* b, std::size_t nb, std::vector<TaggedSpan>& active_a,
                      std::vector<TaggedSpan>& active_b, Emit&& emit) {
  std::size_t i = 0, j = 0;
  active_a.clear();
  active_b.clear();
  std::size_t steps = 0;
  while (i < na || j < nb) {
    const bool take_a = j == nb || (i < na && a[i].start <= b[j].start);
    if (take_a) {
      const TaggedSpan& x = a[i++];
      if (j == nb && active_b.empty()) break;
      std::size_t w = 0;
      const std::size_t m = active_b.size();
      for (std::size_t k = 0; k < m; ++k) {
        const TaggedSpan y = active_b[k];
        if (alive(y.end, x.start)) {
          active_b[w++] = y;
          if (keep(x, y)) emit(x.elt, y.elt);
        }
      }
      active_b.resize(w);
      steps += m;
      active_a.push_back(x);
    } else {
      const TaggedSpan& y = b[j++];
      if (i == na && active_a.empty()) break;
      std::size_t w = 0;
      const std::size_t m = active_a.size();
      for (std::size_t k = 0; k < m; ++k) {
        const TaggedSpan x = active_a[k];
        if (alive(x.end, y.start)) {
          active_a[w++] = x;
          if (keep(x, y)) emit(x.elt, y.elt);
        }
      }
      active_a.resize(w);
      steps += m;
      active_b.push_back(y);
    }
    if (++steps >= 4096) {
      add_work(steps);
      steps = 0;
    }
  }
  add_work(steps);
}

template <class IsAlive, class Emit>
void sweep_pairs_with(IsAlive alive, const TaggedSpan* a, std::size_t na, const TaggedSpan* b,
                      std::size_t nb, std::vector<TaggedSpan>& active_a,
                      std::vector<TaggedSpan>& active_b, Emit&& emit) {
  sweep_pairs_keep(alive, KeepAll(), a, na, b, nb, active_a, active_b, std::forward<Emit>(emit));
}

template <bool Closed, class Emit>
void sweep_pairs(const TaggedSpan* a, std::size_t na, const TaggedSpan* b, std::size_t nb,
                 std::vector<TaggedSpan>& active_a, std::vector<TaggedSpan>& active_b,
                 Emit&& emit) {
  sweep_pairs_with(Alive<Closed>(), a, na, b, nb, active_a, active_b, std::forward<Emit>(emit));
}

template <bool Closed, class Emit>
void sweep_pairs(const std::vector<TaggedSpan>& a, const std::vector<TaggedSpan>& b,
                 std::vector<TaggedSpan>& active_a, std::vector<TaggedSpan>& active_b,
                 Emit&& emit) {
  sweep_pairs<Closed>(a.data(), a.size(), b.data(), b.size(), active_a, active_b,
                      std::forward<Emit>(emit));
}

// The same within one list: emit(p_elt, q_elt) once for every pair of spans
// of `a` that share time, p the later of the two in `a`. Sweeping the list
// against itself would find each pair twice and every span with itself.
template <class IsAlive, class Keep, class Emit>
void sweep_self_keep(IsAlive alive, Keep keep, const TaggedSpan* a, std::size_t na,
                     std::vector<TaggedSpan>& active, Emit&& emit) {
  active.clear();
  std::size_t steps = 0;
  for (std::size_t i = 0; i < na; ++i) {
    const TaggedSpan& x = a[i];
    std::size_t w = 0;
    const std::size_t m = active.size();
    for (std::size_t k = 0; k < m; ++k) {
      const TaggedSpan y = active[k];
      if (alive(y.end, x.start)) {
        active[w++] = y;
        if (keep(x, y)) emit(x.elt, y.elt);
      }
    }
    active.resize(w);
    active.push_back(x);
    steps += m + 1;
    if (steps >= 4096) {
      add_work(steps);
      steps = 0;
    }
  }
  add_work(steps);
}

template <class IsAlive, class Emit>
void sweep_self_with(IsAlive alive, const TaggedSpan* a, std::size_t na,
                     std::vector<TaggedSpan>& active, Emit&& emit) {
  sweep_self_keep(alive, KeepAll(), a, na, active, std::forward<Emit>(emit));
}

template <bool Closed, class Emit>
void sweep_self(const TaggedSpan* a, std::size_t na, std::vector<TaggedSpan>& active,
                Emit&& emit) {
  sweep_self_with(Alive<Closed>(), a, na, active, std::forward<Emit>(emit));
}

// The time two non-NA elements share: the total length of their
// intersection. Instants and touching spans add nothing.
inline double shared_time(const SetView& x, const SetView& y) {
  double total = 0;
  int k = 0, i = 0;
  while (k < x.size && i < y.size) {
    const double lo = x.starts[k] > y.starts[i] ? x.starts[k] : y.starts[i];
    const double hi = x.ends[k] < y.ends[i] ? x.ends[k] : y.ends[i];
    if (hi > lo) total += hi - lo;
    if (y.ends[i] > x.ends[k]) {
      ++k;
    } else {
      ++i;
    }
  }
  return total;
}

// Are two non-NA elements the same set of spans? Elements are kept
// normalised, so that is equality of their parts.
inline bool same_element(const SetView& x, const SetView& y) {
  if (x.size != y.size) return false;
  for (int k = 0; k < x.size; ++k) {
    if (x.starts[k] != y.starts[k] || x.ends[k] != y.ends[k]) return false;
  }
  return true;
}

}  // namespace chronoset

#endif
