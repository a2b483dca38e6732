// Squash: merging every span of a vector, or of each group of its elements,
// into one span set by a single sort-and-merge rule.
//
// Candidates are sorted as (start, end) records rather than through an index
// vector: the merge only ever looks at the two values, so moving them together
// keeps the data it reads contiguous. Records equal in both values are
// interchangeable, so any sort that orders by start and then by end gives the
// same merged result.
#ifndef CHRONOSET_SQUASH_H
#define CHRONOSET_SQUASH_H

#include <Rcpp.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "buffer.h"
#include "views.h"

namespace chronoset {

struct Span {
  double start;
  double end;

  // Left uninitialised on purpose: growing scratch by millions of spans would
  // otherwise zero it all first, a long stretch without an interrupt poll.
  Span() {}
  Span(double s, double e) : start(s), end(e) {}
};

// Ascending start, ties by ascending end. Only a strict weak order when no
// value is NaN, which is why span-set input is checked before it gets here.
inline bool span_less(const Span& a, const Span& b) {
  return a.start < b.start || (a.start == b.start && a.end < b.end);
}

// ---- radix sorting ------------------------------------------------------------

// Maps a double onto an unsigned integer with the same order. -0.0 is folded
// onto +0.0 first so that the two compare equal here as they do under `<`,
// leaving their relative order to the tie-break on the end.
inline std::uint64_t order_key(double x) {
  x += 0.0;
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return (u >> 63) ? ~u : (u | (std::uint64_t(1) << 63));
}

constexpr int kDigitBits = 11;
constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;

// Below this, a comparison sort beats the fixed cost of the histograms.
constexpr std::size_t kRadixMin = 768;

inline std::size_t radix_digit(std::uint64_t key, int pass) {
  return static_cast<std::size_t>((key >> (pass * kDigitBits)) & (kBuckets - 1));
}

// Least-significant-digit radix sort of records by one double (no NaN), stable;
// digits that every key shares are skipped, which for time stamps is usually
// the top few.
template <class T, class Key>
void radix_sort_by_key(T* a, std::size_t n, std::vector<T>& tmp, Key key) {
  if (n < 2) return;
  if (tmp.size() < n) {
    tmp.clear();
    tmp.shrink_to_fit();
    tmp.resize(n);
  }
  std::vector<std::size_t>& counts = scratch<std::size_t>();
  counts.assign(kPasses * kBuckets, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if ((i & 4095) == 0) add_work(4096);
    const std::uint64_t k = order_key(key(a[i]));
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + radix_digit(k, p)];
  }
  T* src = a;
  T* dst = tmp.data();
  for (int p = 0; p < kPasses; ++p) {
    std::size_t* c = counts.data() + p * kBuckets;
    if (c[radix_digit(order_key(key(src[0])), p)] == n) continue;
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      const std::size_t t = c[b];
      c[b] = sum;
      sum += t;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if ((i & 4095) == 0) add_work(4096);
      const T s = src[i];
      dst[c[radix_digit(order_key(key(s)), p)]++] = s;
    }
    std::swap(src, dst);
  }
  if (src != a) std::memcpy(static_cast<void*>(a), static_cast<const void*>(src), n * sizeof(T));
}

// Sorts n candidates in place; `tmp` is scratch that may be grown and is kept
// for the next call.
void sort_spans(Span* a, std::size_t n, std::vector<Span>& tmp);

// Call-owned room for `total` candidates read from the argument `arg`; running
// out of memory is reported as what it is.
Span* candidate_space(std::size_t total, const char* arg);

[[noreturn]] void stop_nan_in_element(const char* list_name, R_xlen_t i, R_xlen_t j);
[[noreturn]] void stop_second_too_long(const PairNames& nm, R_xlen_t len2, R_xlen_t n);
[[noreturn]] void stop_by_type(R_xlen_t g, SEXP v);
[[noreturn]] void stop_by_na(R_xlen_t g);
[[noreturn]] void stop_by_fraction(R_xlen_t g, double p);
[[noreturn]] void stop_by_below(R_xlen_t g, double p);
[[noreturn]] void stop_by_above(R_xlen_t g, double p, R_xlen_t n);

// Squash has no recycling, so a second vector longer than the first can only
// be a caller's mistake; shorter ones are already refused by the views.
inline void check_pair_lengths(const Doubles& first, const Doubles& second, const PairNames& nm) {
  const R_xlen_t n = first.size(), n2 = second.size();
  if (n2 > n) stop_second_too_long(nm, n2, n);
}

// A NaN among an element's spans is an error naming the first one; the spans
// are read once, and looked at one by one only when there is one.
inline void check_no_nan(const SetView& e, R_xlen_t i, const SpansetNames& names) {
  bool bad = false;
  for (int j = 0; j < e.size; ++j) bad |= (e.starts[j] != e.starts[j]) | (e.ends[j] != e.ends[j]);
  if (!bad) return;
  for (int j = 0; j < e.size; ++j) {
    if (std::isnan(e.starts[j])) stop_nan_in_element(names.starts, i, j);
    if (std::isnan(e.ends[j])) stop_nan_in_element(names.ends, i, j);
  }
}

// Appends the spans of a non-NA span-set element. A NaN among them would break
// the sort's ordering (and with it the sort's bounds), so it is an error.
inline void append_checked(Span* out, const SetView& e, R_xlen_t i, const SpansetNames& names) {
  const double* s = e.starts;
  const double* en = e.ends;
  const R_xlen_t k = e.size;
  bool bad = false;
  for (R_xlen_t j = 0; j < k; ++j) {
    out[j].start = s[j];
    out[j].end = en[j];
    bad |= (s[j] != s[j]) | (en[j] != en[j]);
  }
  if (bad) {
    for (R_xlen_t j = 0; j < k; ++j) {
      if (std::isnan(s[j])) stop_nan_in_element(names.starts, i, j);
      if (std::isnan(en[j])) stop_nan_in_element(names.ends, i, j);
    }
  }
}

// Walks sorted candidates, calling emit(start, end) for every merged span in
// ascending order. Touching spans merge; a span is emitted only once the next
// candidate starts strictly after its end.
// With Gap, a candidate starting at most `gap` after the merged span's end
// joins it too; the merged end is the largest end so far, so this is the same
// as merging first and then joining the merged spans across small gaps.
template <bool Gap = false, class Emit>
inline void merge_sorted(const Span* a, std::size_t n, Emit&& emit, double gap = 0) {
  double cs = a[0].start, ce = a[0].end;
  for (std::size_t i = 1; i < n; ++i) {
    if ((i & 4095) == 0) add_work(4096);
    const double s = a[i].start, e = a[i].end;
    // ce >= s first: it also settles s and ce both infinite, where s - ce is NaN.
    if (ce >= s || (Gap && s - ce <= gap)) {
      if (e > ce) ce = e;
    } else {
      emit(cs, ce);
      cs = s;
      ce = e;
    }
  }
  emit(cs, ce);
}

// ---- rules: which time a squash keeps ------------------------------------------
//
// Cover::any keeps the time covered by at least one element (the union),
// Cover::k by at least k, Cover::all by every usable element of the vector or
// group (their intersection). With Gap, result spans at most `gap` seconds
// apart are joined. With Open, only time inside the spans counts (their ends
// and instants do not), so pieces of zero length never come out: that always
// takes the counting sweep, with k = 1 for the union. The rule is picked once
// per call; the default, any without a gap, is the plain sort-and-merge.
enum class Cover { any, k, all };

template <Cover C, bool Gap, bool Open = false>
struct SquashRule {
  static_assert(!Open || C != Cover::any, "open ends are counted, with k = 1 for the union");
  static constexpr Cover cover = C;
  static constexpr bool gap_joins = Gap;
  static constexpr bool open_ends = Open;
  double gap;
  double k;  // for Cover::k: a whole number >= 2

  // Counting elements needs each element read as the time it covers.
  static constexpr bool counts = C != Cover::any;

  // The depth a point needs, given `usable` non-missing elements.
  double needed(std::size_t usable) const {
    return C == Cover::all ? static_cast<double>(usable) : k;
  }
};

using DefaultSquash = SquashRule<Cover::any, false>;

[[noreturn]] void stop_bad_gap(double gap);
// `arg` is not a length of time of at least 0 seconds (NaN included).
[[noreturn]] void stop_bad_duration(const char* arg, double v);
[[noreturn]] void stop_bad_at_least(double at_least);

inline void check_squash_rule(double gap, double at_least) {
  if (!(gap >= 0)) stop_bad_gap(gap);
  if (!(at_least >= 0) || at_least != std::floor(at_least) || std::isinf(at_least)) {
    stop_bad_at_least(at_least);
  }
}

// Runs `run(rule)` with the rule for `gap` (seconds, >= 0) and `at_least`
// (a whole number >= 1, or 0 for every element).
template <class Run>
decltype(auto) with_squash_rule(double gap, double at_least, Run&& run) {
  check_squash_rule(gap, at_least);
  const bool g = gap > 0;
  if (at_least == 1) {
    if (g) return run(SquashRule<Cover::any, true>{gap, 1});
    return run(DefaultSquash{0, 1});
  }
  if (at_least == 0) {
    if (g) return run(SquashRule<Cover::all, true>{gap, 0});
    return run(SquashRule<Cover::all, false>{0, 0});
  }
  if (g) return run(SquashRule<Cover::k, true>{gap, at_least});
  return run(SquashRule<Cover::k, false>{0, at_least});
}

// The same with the spans closed (`open` false: as above) or open.
template <class Run>
decltype(auto) with_squash_rule(double gap, double at_least, bool open, Run&& run) {
  if (!open) return with_squash_rule(gap, at_least, run);
  check_squash_rule(gap, at_least);
  const bool g = gap > 0;
  if (at_least == 0) {
    if (g) return run(SquashRule<Cover::all, true, true>{gap, 0});
    return run(SquashRule<Cover::all, false, true>{0, 0});
  }
  if (g) return run(SquashRule<Cover::k, true, true>{gap, at_least});
  return run(SquashRule<Cover::k, false, true>{0, at_least});
}

// Appends the pieces of a non-NA span-set element, with the spans that
// overlap or touch joined, through put(start, end) and grow(end) (which
// extends the last piece); returns how many pieces it wrote. An element then
// counts once wherever two of its own spans meet. NaN is refused as in
// append_checked.
template <class Put, class LastEnd, class Grow>
inline std::size_t append_pieces(const SetView& e, R_xlen_t i, const SpansetNames& names, Put&& put,
                                 LastEnd&& last_end, Grow&& grow) {
  const double* s = e.starts;
  const double* en = e.ends;
  const R_xlen_t k = e.size;
  bool bad = false;
  std::size_t m = 0;
  for (R_xlen_t j = 0; j < k; ++j) {
    bad |= (s[j] != s[j]) | (en[j] != en[j]);
    if (m > 0 && s[j] <= last_end()) {
      if (en[j] > last_end()) grow(en[j]);
    } else {
      put(s[j], en[j]);
      ++m;
    }
  }
  if (bad) {
    for (R_xlen_t j = 0; j < k; ++j) {
      if (std::isnan(s[j])) stop_nan_in_element(names.starts, i, j);
      if (std::isnan(en[j])) stop_nan_in_element(names.ends, i, j);
    }
  }
  return m;
}

// A record of length one holding the k spans.
SEXP spans_record(const Span* a, std::size_t k);

// Walks n spans sorted by start, calling emit(start, end) in order for each
// stretch covered by at least `needed` of them. The ends of the spans still
// running sit in a min-heap (as deep as the overlap, so small).
//
// Closed, an end is passed only once a later start lies strictly after it,
// so spans that only touch overlap in an instant. The stretches come out
// apart (the next one starts after the ends at the same time are passed), so
// only Gap joins them.
//
// Open, an end is passed before a start at the same time, so spans that only
// touch do not overlap, and an instant has no inside and is passed over;
// every stretch then has positive length. Two stretches may touch where the
// depth falls short at a single point, and are joined: the closed spans of a
// result cannot leave out a point, and both sides of it are covered.
//
// The r-th stretch is emitted after span r was read, so emit may write it
// over a[r].
template <bool Gap, bool Open, class Emit>
inline void sweep_depth(const Span* a, std::size_t n, double needed, double gap,
                        std::vector<double>& heap, Emit&& emit) {
  if (needed < 1 || needed > static_cast<double>(n)) return;
  const std::size_t k = static_cast<std::size_t>(needed);
  bool pending = false;
  double ps = 0, pe = 0;
  auto put = [&](double from, double to) {
    if constexpr (Gap || Open) {
      if (pending && ((Open && from <= pe) || (Gap && from - pe <= gap))) {
        pe = to;
        return;
      }
      if (pending) emit(ps, pe);
      ps = from;
      pe = to;
      pending = true;
    } else {
      emit(from, to);
    }
  };
  const std::greater<double> later;
  heap.clear();
  double from = 0;
  auto pass_end = [&]() {
    std::pop_heap(heap.begin(), heap.end(), later);
    const double e = heap.back();
    heap.pop_back();
    if (heap.size() + 1 == k) put(from, e);
  };
  for (std::size_t i = 0; i < n; ++i) {
    if ((i & 4095) == 0) add_work(4096);
    const double s = a[i].start;
    if constexpr (Open) {
      if (!(s < a[i].end)) continue;
      while (!heap.empty() && heap.front() <= s) pass_end();
    } else {
      while (!heap.empty() && heap.front() < s) pass_end();
    }
    heap.push_back(a[i].end);
    std::push_heap(heap.begin(), heap.end(), later);
    if (heap.size() == k) from = s;
  }
  while (!heap.empty()) pass_end();
  if constexpr (Gap || Open) {
    if (pending) emit(ps, pe);
  }
}

// Sorts and sweeps m >= 1 pieces (overwriting them) into a record of length
// one, keeping what the rule's depth needs.
template <class Rule>
SEXP squash_depth_impl(Span* cand, std::size_t m, std::size_t usable, const Rule& rule) {
  std::vector<Span>& tmp = scratch<Span>();
  sort_spans(cand, m, tmp);
  tmp.clear();
  tmp.shrink_to_fit();
  std::vector<double>& heap = scratch<double>();
  std::size_t r = 0;
  sweep_depth<Rule::gap_joins, Rule::open_ends>(cand, m, rule.needed(usable), rule.gap, heap,
                                                [&](double a, double b) { cand[r++] = Span{a, b}; });
  return spans_record(cand, r);
}

// Sorts and merges n >= 1 candidates (overwriting them) into a record of
// length one.
SEXP squash_num_impl(Span* cand, std::size_t n);
SEXP squash_num_gap_impl(Span* cand, std::size_t n, double gap);

template <class Rule>
SEXP squash_merge_impl(Span* cand, std::size_t n, const Rule& rule) {
  if constexpr (Rule::gap_joins) {
    return squash_num_gap_impl(cand, n, rule.gap);
  } else {
    return squash_num_impl(cand, n);
  }
}

// Whole-vector squash of interval or range input.
template <class View, class Rule = DefaultSquash>
SEXP squash_vec_impl(const View& view, bool na_rm, const Rule& rule = Rule{0, 1}) {
  const R_xlen_t n = view.length();
  if (n == 0) return spanset_result_hole();
  Span* cand = candidate_space(static_cast<std::size_t>(n), view.names.first);
  R_xlen_t kept = 0;
  for (R_xlen_t j = 0; j < n; ++j) {
    if ((j & 4095) == 0) add_work(4096);
    const ScalarView e = view.element(j);
    if (e.is_na) {
      if (!na_rm) return spanset_result_na();
      continue;
    }
    cand[kept].start = e.start;
    cand[kept].end = e.end;
    ++kept;
  }
  if (kept == 0) return spanset_result_na();
  if constexpr (Rule::counts) {
    return squash_depth_impl(cand, static_cast<std::size_t>(kept), static_cast<std::size_t>(kept), rule);
  } else {
    return squash_merge_impl(cand, static_cast<std::size_t>(kept), rule);
  }
}

// Sorts and merges one group's candidates into one builder element.
void squash_scalar(std::vector<Span>& cand, std::vector<Span>& tmp, SpansetBuffer& out);
void squash_scalar_gap(std::vector<Span>& cand, std::vector<Span>& tmp, SpansetBuffer& out, double gap);

// Room for the depth sweep of one group at a time, taken once per call; the
// default rule needs none.
struct DepthScratch {
  std::vector<double>& heap;
  DepthScratch() : heap(scratch<double>()) {}
};
struct NoScratch {};
template <class Rule>
using GroupScratch = typename std::conditional<Rule::counts, DepthScratch, NoScratch>::type;

// The same under a rule: candidates are then the pieces of `usable` elements.
template <class Rule>
void squash_group_finish(std::vector<Span>& cand, std::vector<Span>& tmp, std::size_t usable,
                         const Rule& rule, GroupScratch<Rule>& room, SpansetBuffer& out) {
  if constexpr (Rule::counts) {
    sort_spans(cand.data(), cand.size(), tmp);
    sweep_depth<Rule::gap_joins, Rule::open_ends>(cand.data(), cand.size(), rule.needed(usable), rule.gap,
                                                  room.heap, [&](double a, double b) { out.add_span(a, b); });
    out.finish_element();
  } else if constexpr (Rule::gap_joins) {
    squash_scalar_gap(cand, tmp, out, rule.gap);
  } else {
    squash_scalar(cand, tmp, out);
  }
}

// The positions of a group, read without writing to the caller's vector; an
// ALTREP vector without a data pointer is copied into `copy`.
inline const int* group_positions(SEXP v, std::vector<int>& copy) {
  return ALTREP(v) ? read_ints(v, copy) : INTEGER_RO(v);
}
inline const double* group_positions(SEXP v, std::vector<double>& copy) {
  return ALTREP(v) ? read_doubles(v, copy) : REAL_RO(v);
}

// Checks every group of `by` before any group is read, so a bad position never
// reaches an element read and never leaves a half-built result behind.
void validate_by(const Rcpp::List& by, R_xlen_t n);

template <class View, class Pos, class Rule = DefaultSquash>
inline void squash_group(const View& view, const Pos* pos, R_xlen_t m, bool na_rm,
                         std::vector<Span>& cand, std::vector<Span>& tmp, SpansetBuffer& out,
                         const Rule& rule, GroupScratch<Rule>& room) {
  cand.clear();
  std::size_t usable = 0;
  for (R_xlen_t j = 0; j < m; ++j) {
    const R_xlen_t i = static_cast<R_xlen_t>(pos[j]) - 1;
    const auto e = view.element(i);
    if (e.is_na) {
      if (!na_rm) {
        out.add_na_element();
        return;
      }
      continue;
    }
    ++usable;
    if constexpr (std::is_same<typename View::element_type, SetView>::value) {
      if constexpr (Rule::counts) {
        append_pieces(
            e, i, view.names, [&](double a, double b) { cand.push_back(Span{a, b}); },
            [&]() { return cand.back().end; }, [&](double b) { cand.back().end = b; });
      } else {
        const std::size_t at = cand.size();
        cand.resize(at + static_cast<std::size_t>(e.size));
        append_checked(cand.data() + at, e, i, view.names);
      }
    } else {
      cand.push_back(Span{e.start, e.end});
    }
  }
  if (usable == 0) {
    out.add_na_element();
    return;
  }
  squash_group_finish(cand, tmp, usable, rule, room, out);
}

// Groups given as a list of position vectors (validated first, whole).
class PositionGroups {
 public:
  PositionGroups(const Rcpp::List& by, R_xlen_t n)
      : by_(by), int_copy_(scratch<int>()), double_copy_(scratch<double>()) {
    validate_by(by, n);
  }

  R_xlen_t size() const { return Rf_xlength(by_); }

  template <class Visit>
  void visit(R_xlen_t g, Visit&& visit) const {
    SEXP v = VECTOR_ELT(by_, g);
    const R_xlen_t m = XLENGTH(v);
    if (TYPEOF(v) == INTSXP) {
      visit(group_positions(v, int_copy_), m);
    } else {
      visit(group_positions(v, double_copy_), m);
    }
  }

 private:
  SEXP by_;
  std::vector<int>& int_copy_;
  std::vector<double>& double_copy_;
};

// Groups given as consecutive runs of an order vector: group g is the next
// runs[g] positions of `order`. This is what sorting a grouping vector gives,
// without a vector per group.
class RunGroups {
 public:
  RunGroups(const Integers& order, const Integers& runs, R_xlen_t n);

  R_xlen_t size() const { return groups_; }

  template <class Visit>
  void visit(R_xlen_t g, Visit&& visit) const {
    visit(order_ + offsets_[g], static_cast<R_xlen_t>(runs_[g]));
  }

 private:
  const int* order_;
  const int* runs_;
  const R_xlen_t* offsets_;
  R_xlen_t groups_;
};

template <class View, class Groups, class Rule = DefaultSquash>
SEXP squash_by_impl(const View& view, const Groups& groups, bool na_rm, const Rule& rule = Rule{0, 1}) {
  const R_xlen_t G = groups.size();
  SpansetBuffer out(G, 8);
  std::vector<Span>& cand = scratch<Span>();
  std::vector<Span>& tmp = scratch<Span>();
  cand.reserve(64);
  tmp.reserve(64);
  GroupScratch<Rule> room;
  for (R_xlen_t g = 0; g < G; ++g) {
    groups.visit(g, [&](const auto* pos, R_xlen_t m) {
      if (m == 0) {
        out.add_na_element();
      } else {
        squash_group(view, pos, m, na_rm, cand, tmp, out, rule, room);
      }
      add_work(1 + static_cast<std::size_t>(m) + cand.size());
    });
  }
  return out.get_results();
}

}  // namespace chronoset

#endif
