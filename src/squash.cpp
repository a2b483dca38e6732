/*
 * Turns the spans of a vector, or of each group of its elements, into one sorted set and returns
 * it to R. Each exported routine builds a view over its arguments, picks a rule from the gap, the
 * coverage depth and the bounds, and hands both to a template that collects candidates in scratch
 * memory. The candidates are then sorted by start and end, and either merged in one pass or swept
 * with a depth count. Groups come as a list of position vectors or as runs of an order vector, and
 * both forms are checked in full before an element is read through them. Bad input leaves through
 * the stop functions, which turn zero-based indices into R's one-based ones.
 */
#include "squash.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace chronoset {

// ---- errors ------------------------------------------------------------------

void stop_nan_in_element(const char* list_name, R_xlen_t i, R_xlen_t j) {
  // R_xlen_t does not have the same width on every platform, so it is cast to long long to match
  // %lld; the added 1 gives the position as R counts it.
  stop("`%s[[%lld]]` holds NA or NaN at position %lld, but only an NA element may be missing.",
             list_name, (long long)i + 1, (long long)j + 1);
}

// The message names the second vector first, so the lengths go in as len2 and then n; swapping
// them would blame the wrong argument.
void stop_second_too_long(const PairNames& nm, R_xlen_t len2, R_xlen_t n) {
  stop("`%s` has %lld values but `%s` has %lld; they must have the same length.", nm.second,
             (long long)len2, nm.first, (long long)n);
}

void stop_by_type(R_xlen_t g, SEXP v) {
  stop("`by[[%lld]]` must be an integer vector of positions, not of type %s.",
             (long long)g + 1, Rf_type2char(TYPEOF(v)));
}

void stop_by_na(R_xlen_t g) {
  stop("`by[[%lld]]` holds an NA position.", (long long)g + 1);
}

// With %.15g a position such as 2.5 is shown as typed, and a large whole number keeps its digits
// instead of being rounded to six.
void stop_by_fraction(R_xlen_t g, double p) {
  stop("`by[[%lld]]` holds position %.15g, which is not a whole number.", (long long)g + 1,
             p);
}

void stop_by_below(R_xlen_t g, double p) {
  stop("`by[[%lld]]` holds position %.15g, but positions start at 1.", (long long)g + 1, p);
}

void stop_by_above(R_xlen_t g, double p, R_xlen_t n) {
  stop("`by[[%lld]]` holds position %.15g, but the input has %lld element%s.",
             (long long)g + 1, p, (long long)n, n == 1 ? "" : "s");
}

namespace {

// printf prints NaN and infinities as "nan" and "inf"; R users know them
// as R prints them.
std::string number_text(double x) {
  // std::isnan is true for R's NA as well as for NaN, so R_IsNA is needed to tell them apart.
  if (std::isnan(x)) return R_IsNA(x) ? "NA" : "NaN";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

}  // namespace

// The value is formatted as text first, so that NA and infinities read as they do in R. The
// temporary string lives until the end of the full expression, which keeps its c_str() pointer
// valid during the call.
void stop_bad_duration(const char* arg, double v) {
  stop("`%s` is %s, but must be a length of time of at least 0 seconds.", arg, number_text(v).c_str());
}

void stop_bad_gap(double gap) {
  stop_bad_duration("gap", gap);
}

// Zero is a legal value with its own meaning, which is why the message mentions it beside the
// lower limit of 1.
void stop_bad_at_least(double at_least) {
  stop("`at_least` is %s, but must be a whole number of at least 1 (0 for every element).",
       number_text(at_least).c_str());
}

// ---- sorting -----------------------------------------------------------------

namespace {

// Compares ends alone, which is enough because it is applied only within a run of equal starts.
inline bool end_less(const Span& a, const Span& b) { return a.end < b.end; }

}  // namespace

// Orders by start and then by end, choosing between no work, a comparison sort and a radix sort.
// No value may be NaN, since neither the comparisons nor the radix key would then give a
// consistent order. `tmp` is touched only on the radix path.
void sort_spans(Span* a, std::size_t n, std::vector<Span>& tmp) {
  if (n < 2) return;
  // Already-ordered input (a squash of a squash, sorted data) is common and
  // costs one scan to recognise.
  if (std::is_sorted(a, a + n, span_less)) return;
  if (n < kRadixMin) {
    std::sort(a, a + n, span_less);
    return;
  }
  // The radix sort keys on the start alone, so ties still need the pass below. Starts 5, 5, 3 with
  // ends 9, 7, 4 come out as (3,4), (5,9), (5,7), and that pass then swaps the last two.
  radix_sort_by_key(a, n, tmp, [](const Span& x) { return x.start; });
  // Equal starts now sit together in input order; order each run by its end.
  std::size_t i = 0;
  while (i < n) {
    // The inner loop compares starts with ==, which treats -0.0 and 0.0 as equal. The radix key
    // folds them together too, so such a run is never split.
    std::size_t j = i + 1;
    while (j < n && a[j].start == a[i].start) ++j;
    if (j - i > 1) std::sort(a + i, a + j, end_less);
    // Jumping to the end of the run keeps run detection linear, however many starts are equal.
    i = j;
  }
}

// ---- merging -----------------------------------------------------------------

Span* candidate_space(std::size_t total, const char* arg) {
  // The vector belongs to scratch storage and only a pointer to its data is returned, so it must
  // not be resized while the candidates are in use.
  std::vector<Span>& cand = scratch<Span>();
  try {
    cand.resize(total);
  } catch (const std::bad_alloc&) {
    // A Span is two doubles, 16 bytes, so 500 million spans are reported as 8.0 GB. That counts
    // the candidates only, not the second buffer a radix sort takes.
    stop("Not enough memory to squash the %lld spans of `%s`: sorting them needs %.1f GB.",
         static_cast<long long>(total), arg, static_cast<double>(total) * sizeof(Span) / 1e9);
  } catch (const std::length_error&) {
    // resize throws length_error, not bad_alloc, when the count exceeds what a vector can ever
    // hold, so it needs its own handler and message.
    stop("`%s` holds %lld spans, too many to squash at once.", arg, static_cast<long long>(total));
  }
  return cand.data();
}

SEXP spans_record(const Span* a, std::size_t k) {
  // The record's size is an int, so the count is checked before the cast below can narrow it.
  if (k > static_cast<std::size_t>(INT_MAX)) stop_too_many_spans(static_cast<long long>(k));
  return one_element_record(static_cast<int>(k), [&](double* ps, double* pe) {
    for (std::size_t i = 0; i < k; ++i) {
      ps[i] = a[i].start;
      pe[i] = a[i].end;
    }
  });
}

namespace {

// Sorts and merges in place. An empty input has to return early because merge_sorted reads the
// first candidate without a check.
template <bool Gap>
SEXP squash_merge_record(Span* cand, std::size_t n, double gap) {
  if (n == 0) return spanset_result_hole();
  std::vector<Span>& tmp = scratch<Span>();
  sort_spans(cand, n, tmp);
  // clear() alone keeps the capacity. Giving the sort buffer back before the result is allocated
  // lowers the peak memory of a large call.
  tmp.clear();
  tmp.shrink_to_fit();
  // The merged spans are written back over the candidates already consumed.
  std::size_t k = 0;
  // Overwriting is sound because a span is emitted only after a later candidate was read, so k
  // stays behind the read position. From (1,3), (2,5), (7,8), reading the third writes (1,5) to
  // slot 0, the final emit writes (7,8) to slot 1, and k ends at 2.
  merge_sorted<Gap>(cand, n, [&](double s, double e) { cand[k++] = Span{s, e}; }, gap);
  return spans_record(cand, k);
}

}  // namespace

SEXP squash_num_impl(Span* cand, std::size_t n) { return squash_merge_record<false>(cand, n, 0); }

// The gap is in seconds and inclusive: with a gap of 2, (1,3) and (5,6) become (1,6), because 5 -
// 3 is not more than 2.
SEXP squash_num_gap_impl(Span* cand, std::size_t n, double gap) {
  return squash_merge_record<true>(cand, n, gap);
}

// Appends exactly one element to `out` per call, which keeps the output in step with the groups.
// `cand` is reordered by the sort, so the caller has to refill it for the next group.
void squash_scalar_gap(std::vector<Span>& cand, std::vector<Span>& tmp, SpansetBuffer& out, double gap) {
  const std::size_t n = cand.size();
  // Reached when a group has usable elements but none of them holds a span; the result is then an
  // empty set and not a missing one.
  if (n == 0) {
    out.add_empty_element();
    return;
  }
  sort_spans(cand.data(), n, tmp);
  merge_sorted<true>(cand.data(), n, [&](double s, double e) { out.add_span(s, e); }, gap);
  out.finish_element();
}

// Does the same without a gap, so only spans that overlap or touch are joined: (1,2) and (2,3)
// give (1,3), while (1,2) and (2.5,3) stay apart.
void squash_scalar(std::vector<Span>& cand, std::vector<Span>& tmp, SpansetBuffer& out) {
  const std::size_t n = cand.size();
  if (n == 0) {
    out.add_empty_element();
    return;
  }
  sort_spans(cand.data(), n, tmp);
  merge_sorted(cand.data(), n, [&](double s, double e) { out.add_span(s, e); });
  out.finish_element();
}

// ---- groups ------------------------------------------------------------------

void validate_by(const Rcpp::List& by, R_xlen_t n) {
  const R_xlen_t G = Rf_xlength(by);
  // These buffers are filled only for ALTREP vectors that have no data pointer; otherwise
  // group_positions hands back R's own memory.
  std::vector<int>& int_copy = scratch<int>();
  std::vector<double>& double_copy = scratch<double>();
  for (R_xlen_t g = 0; g < G; ++g) {
    SEXP v = VECTOR_ELT(by, g);
    const R_xlen_t m = Rf_xlength(v);
    // The extra 1 makes empty groups count as work too, so a long list of them still adds up.
    add_work(1 + static_cast<std::size_t>(m));
    if (TYPEOF(v) == INTSXP) {
      const int* p = group_positions(v, int_copy);
      for (R_xlen_t j = 0; j < m; ++j) {
        const int x = p[j];
        if (x >= 1 && x <= n) continue;
        // NA_INTEGER is the smallest int, so it must be tested before the check for values below
        // 1, which would otherwise report it as a huge negative position.
        if (x == NA_INTEGER) stop_by_na(g);
        if (x < 1) stop_by_below(g, x);
        stop_by_above(g, x, n);
      }
    } else if (TYPEOF(v) == REALSXP) {
      const double* p = group_positions(v, double_copy);
      for (R_xlen_t j = 0; j < m; ++j) {
        const double x = p[j];
        // Written so that NaN fails the test and goes to the error path.
        if (x >= 1 && x <= static_cast<double>(n) && x == std::floor(x)) continue;
        // The order of these tests decides the message. With n = 3, position 0.5 is reported as
        // below 1 and 3.5 as above 3; only a value within range, such as 2.5, reaches the
        // whole-number error.
        if (std::isnan(x)) stop_by_na(g);
        if (x < 1) stop_by_below(g, x);
        if (x > static_cast<double>(n)) stop_by_above(g, x, n);
        stop_by_fraction(g, x);
      }
    } else {
      // Any other type ends here, including NULL and logical vectors, even when the group has no
      // positions.
      stop_by_type(g, v);
    }
  }
}

// Checks the runs and the positions they use, and records where each run begins. Only raw pointers
// are kept, so `order`, `runs` and the scratch offsets must outlive the object. Runs of 2, 0 and 3
// give offsets 0, 2 and 2; the zero-length group shares its offset with the next one and reads
// nothing.
RunGroups::RunGroups(const Integers& order, const Integers& runs, R_xlen_t n)
    : order_(order.data()), runs_(runs.data()), offsets_(nullptr), groups_(runs.size()) {
  std::vector<R_xlen_t>& offsets = scratch<R_xlen_t>();
  offsets.resize(static_cast<std::size_t>(groups_));
  R_xlen_t at = 0;
  for (R_xlen_t g = 0; g < groups_; ++g) {
    const int m = runs_[g];
    // NA_INTEGER is negative, so this test comes first to give NA its own message.
    if (m == NA_INTEGER) stop("`runs[%lld]` is NA, but a run length must be at least 0.", (long long)g + 1);
    if (m < 0) stop("`runs[%lld]` is %d, but a run length must be at least 0.", (long long)g + 1, m);
    offsets[g] = at;
    at += m;
    // Testing after every addition stops at the first run that goes too far, so the sum never
    // passes the length of `order` by more than one run.
    if (at > order.size()) {
      stop("`runs` adds up to more than the %lld positions of `order`.", (long long)order.size());
    }
  }
  // Only the first `at` positions are checked, because visit never reads past the sum of the runs;
  // entries of `order` after that have no effect.
  for (R_xlen_t j = 0; j < at; ++j) {
    const int p = order_[j];
    if (p < 1 || p > n) {
      if (p == NA_INTEGER) stop("`order[%lld]` is NA, but must be a position from 1 to %lld.", (long long)j + 1, (long long)n);
      stop("`order[%lld]` is %d, but must be a position from 1 to %lld.", (long long)j + 1, p,
           (long long)n);
    }
  }
  add_work(static_cast<std::size_t>(at + groups_));
  // The pointer is taken once the offsets have reached their final size, since a later resize
  // could move them.
  offsets_ = offsets.data();
}

}  // namespace chronoset

using namespace chronoset;

namespace {

// Squashes a whole span-set vector in two passes: one to count spans and settle missing or empty
// results, one to copy them into a buffer of exactly that size. A vector of length zero gives the
// empty set, while one whose elements are all missing gives NA.
template <class Rule>
SEXP spanset_squash(const SpansetVectorView& view, bool na_rm, const Rule& rule) {
  const R_xlen_t n = view.length();
  if (n == 0) return spanset_result_hole();
  // The first pass validates each element it counts, so the total is the real
  // number of stored spans and not whatever a malformed size claims.
  std::size_t total = 0;
  std::size_t usable = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(1);
    if (e.is_na) {
      // The first missing element decides the whole result when na_rm is false, so later elements
      // are not looked at.
      if (!na_rm) return spanset_result_na();
      continue;
    }
    // Empty elements count as usable. Under the rule that needs every element, one empty element
    // among three makes the needed depth 3 while the others reach at most 2, so the result has no
    // spans.
    ++usable;
    total += static_cast<std::size_t>(e.size);
  }
  // With no spans at all, the count of usable elements separates an all-missing vector (NA) from
  // one of empty sets (empty). Returning here also guarantees the routines below at least one
  // candidate.
  if (total == 0) return usable == 0 ? spanset_result_na() : spanset_result_hole();

  Span* cand = candidate_space(total, view.names.starts);
  // Depth must count elements and not spans, so each element's own overlapping spans are joined
  // first. An element holding (1,3) and (2,5) adds the single piece (1,5) and cannot reach a depth
  // of 2 alone.
  if constexpr (Rule::counts) {
    std::size_t m = 0;
    for (R_xlen_t i = 0; i < n; ++i) {
      const SetView e = view.element(i);
      add_work(work_of(e));
      if (e.is_na || e.size == 0) continue;
      // append_pieces asks for the last end only after it has put a piece of this element, so
      // cand[m - 1] never belongs to the element before. Joining can only lower the count, so m
      // stays within `total`.
      append_pieces(
          e, i, view.names, [&](double a, double b) { cand[m++] = Span{a, b}; },
          [&]() { return cand[m - 1].end; }, [&](double b) { cand[m - 1].end = b; });
    }
    // From here the count is m, the pieces written, and not `total`; slots after m may be
    // uninitialised.
    return squash_depth_impl(cand, m, usable, rule);
  }

  std::size_t at = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0) continue;
    append_checked(cand + at, e, i, view.names);
    at += static_cast<std::size_t>(e.size);
  }
  return squash_merge_impl(cand, total, rule);
}

// Groups given as runs of an order vector, with the rule for `gap`,
// `at_least` and open or closed spans picked once for the call.
template <class View>
SEXP squash_runs(const View& view, const Integers& order, const Integers& runs, bool na_rm, double gap,
                 double at_least, bool open) {
  // The groups are checked against the view's length before the rule is, so a bad `order` or
  // `runs` is reported ahead of a bad `gap` or `at_least`.
  const RunGroups groups(order, runs, view.length());
  return with_squash_rule(gap, at_least, open,
                          [&](const auto& rule) { return squash_by_impl(view, groups, na_rm, rule); });
}

}  // namespace

// With the squash rule: spans up to `gap` apart join, and a piece is kept
// where at least `at_least` elements cover it.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_rule_cpp(chronoset::SpansetArg x,
                                   chronoset::Flag na_rm, double gap, double at_least) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x, kSpanset);
    // with_squash_rule checks both numbers and then calls the lambda with one of six rule types,
    // so the choice is made once and not inside the loops.
    return with_squash_rule(gap, at_least, [&](const auto& rule) { return spanset_squash(view, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_rule_cpp(chronoset::Doubles start, chronoset::Doubles span, chronoset::Flag na_rm,
                                 double gap, double at_least) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const IntvlVectorView view(start, span, kIntvl);
    check_pair_lengths(start, span, kIntvl);
    return with_squash_rule(gap, at_least, [&](const auto& rule) { return squash_vec_impl(view, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_rule_cpp(chronoset::Doubles start, chronoset::Doubles end, chronoset::Flag na_rm,
                                 double gap, double at_least) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const RangeVectorView view(start, end, kRange);
    check_pair_lengths(start, end, kRange);
    return with_squash_rule(gap, at_least, [&](const auto& rule) { return squash_vec_impl(view, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_by_rule_cpp(chronoset::SpansetArg x,
                                      chronoset::ListArg by, chronoset::Flag na_rm, double gap, double at_least) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x, kSpanset);
    // The view must come first, because its length is the upper limit for the positions.
    const PositionGroups groups(by, view.length());
    return with_squash_rule(gap, at_least, [&](const auto& rule) { return squash_by_impl(view, groups, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_by_rule_cpp(chronoset::Doubles start, chronoset::Doubles span,
                                    chronoset::ListArg by, chronoset::Flag na_rm, double gap, double at_least) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const IntvlVectorView view(start, span, kIntvl);
    check_pair_lengths(start, span, kIntvl);
    const PositionGroups groups(by, view.length());
    return with_squash_rule(gap, at_least, [&](const auto& rule) { return squash_by_impl(view, groups, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_by_rule_cpp(chronoset::Doubles start, chronoset::Doubles end,
                                    chronoset::ListArg by, chronoset::Flag na_rm, double gap, double at_least) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const RangeVectorView view(start, end, kRange);
    check_pair_lengths(start, end, kRange);
    const PositionGroups groups(by, view.length());
    return with_squash_rule(gap, at_least, [&](const auto& rule) { return squash_by_impl(view, groups, na_rm, rule); });
  }));
}

// With the squash rule and `bounds`: "[]" as above, anything else counts
// only the time inside the spans, so no piece of zero length comes out.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_bounds_cpp(chronoset::SpansetArg x,
                                     chronoset::Flag na_rm, double gap, double at_least,
                                     chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x, kSpanset);
    // Only the exact string "[]" selects closed spans. With open spans and at_least = 1, (1,2),
    // (2,3) and (5,5) give (1,3): the instant at 5 has no inside and is dropped, and the two
    // stretches that touch at 2 are joined.
    return with_squash_rule(gap, at_least, !bounds.equals("[]"),
                            [&](const auto& rule) { return spanset_squash(view, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_bounds_cpp(chronoset::Doubles start, chronoset::Doubles span, chronoset::Flag na_rm,
                                   double gap, double at_least, chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const IntvlVectorView view(start, span, kIntvl);
    check_pair_lengths(start, span, kIntvl);
    return with_squash_rule(gap, at_least, !bounds.equals("[]"),
                            [&](const auto& rule) { return squash_vec_impl(view, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_bounds_cpp(chronoset::Doubles start, chronoset::Doubles end, chronoset::Flag na_rm,
                                   double gap, double at_least, chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const RangeVectorView view(start, end, kRange);
    check_pair_lengths(start, end, kRange);
    return with_squash_rule(gap, at_least, !bounds.equals("[]"),
                            [&](const auto& rule) { return squash_vec_impl(view, na_rm, rule); });
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_runs_bounds_cpp(chronoset::SpansetArg x, chronoset::Integers order,
                                          chronoset::Integers runs, chronoset::Flag na_rm, double gap,
                                          double at_least, chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    // The temporary view lives until the end of this full expression, which covers the whole of
    // squash_runs.
    return squash_runs(SpansetVectorView(x, kSpanset), order, runs, na_rm, gap, at_least,
                       !bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_runs_bounds_cpp(chronoset::Doubles start, chronoset::Doubles span,
                                        chronoset::Integers order, chronoset::Integers runs,
                                        chronoset::Flag na_rm, double gap, double at_least,
                                        chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const IntvlVectorView view(start, span, kIntvl);
    check_pair_lengths(start, span, kIntvl);
    return squash_runs(view, order, runs, na_rm, gap, at_least, !bounds.equals("[]"));
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_runs_bounds_cpp(chronoset::Doubles start, chronoset::Doubles end,
                                        chronoset::Integers order, chronoset::Integers runs,
                                        chronoset::Flag na_rm, double gap, double at_least,
                                        chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const RangeVectorView view(start, end, kRange);
    check_pair_lengths(start, end, kRange);
    return squash_runs(view, order, runs, na_rm, gap, at_least, !bounds.equals("[]"));
  }));
}

// The plain rule (touching spans join, every element counts). Scripts and
// other packages call these by name with these arguments, so options the
// verbs gain go to routines beside them, never into these argument lists.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends,
                              chronoset::Flag na_rm) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // The constants are a gap of 0 and a depth of 1. They are built directly, so check_squash_rule
    // is not run, and this rule type always takes the sort-and-merge path.
    return spanset_squash(SpansetVectorView(size, starts, ends, kSpanset), na_rm, DefaultSquash{0, 1});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_cpp(chronoset::Doubles start, chronoset::Doubles span, chronoset::Flag na_rm) {
  return Rcpp::List(guarded([&]() -> SEXP {
    check_pair_lengths(start, span, kIntvl);
    return squash_vec_impl(IntvlVectorView(start, span, kIntvl), na_rm, DefaultSquash{0, 1});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_cpp(chronoset::Doubles start, chronoset::Doubles end, chronoset::Flag na_rm) {
  return Rcpp::List(guarded([&]() -> SEXP {
    check_pair_lengths(start, end, kRange);
    return squash_vec_impl(RangeVectorView(start, end, kRange), na_rm, DefaultSquash{0, 1});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_by_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends,
                                 chronoset::ListArg by, chronoset::Flag na_rm) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const SpansetVectorView view(size, starts, ends, kSpanset);
    // The groups are built as a temporary that lasts for the whole call, and their positions are
    // validated before squash_by_impl starts on its output.
    return squash_by_impl(view, PositionGroups(by, view.length()), na_rm, DefaultSquash{0, 1});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_by_cpp(chronoset::Doubles start, chronoset::Doubles span, chronoset::ListArg by,
                               chronoset::Flag na_rm) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const IntvlVectorView view(start, span, kIntvl);
    check_pair_lengths(start, span, kIntvl);
    return squash_by_impl(view, PositionGroups(by, view.length()), na_rm, DefaultSquash{0, 1});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_by_cpp(chronoset::Doubles start, chronoset::Doubles end, chronoset::ListArg by,
                               chronoset::Flag na_rm) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const RangeVectorView view(start, end, kRange);
    check_pair_lengths(start, end, kRange);
    return squash_by_impl(view, PositionGroups(by, view.length()), na_rm, DefaultSquash{0, 1});
  }));
}

// The same, with the groups as runs of an order vector (a sorted grouping
// vector), so that grouping needs no vector per group.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_squash_runs_cpp(chronoset::SpansetArg x,
                                   chronoset::Integers order, chronoset::Integers runs,
                                   chronoset::Flag na_rm, double gap = 0,
                              double at_least = 1) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    // The final false asks for closed spans, so zero-length pieces can appear in the result. With
    // the default gap and at_least this comes down to the plain merge.
    return squash_runs(SpansetVectorView(x, kSpanset), order, runs, na_rm, gap, at_least, false);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_squash_runs_cpp(chronoset::Doubles start, chronoset::Doubles span,
                                 chronoset::Integers order, chronoset::Integers runs,
                                 chronoset::Flag na_rm, double gap = 0,
                              double at_least = 1) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const IntvlVectorView view(start, span, kIntvl);
    check_pair_lengths(start, span, kIntvl);
    return squash_runs(view, order, runs, na_rm, gap, at_least, false);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List range_squash_runs_cpp(chronoset::Doubles start, chronoset::Doubles end,
                                 chronoset::Integers order, chronoset::Integers runs,
                                 chronoset::Flag na_rm, double gap = 0,
                              double at_least = 1) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    const RangeVectorView view(start, end, kRange);
    check_pair_lengths(start, end, kRange);
    return squash_runs(view, order, runs, na_rm, gap, at_least, false);
  }));
}

// A list of position groups as the runs of one order vector, so that every
// verb that groups reads them the way it reads a sorted grouping vector.
// Groups that name a row twice are not refused here but reported, as the
// first repeat (group, index within it, and the group that named the row
// first, all 1-based), for the caller's message: a list of key columns
// (the aggregate() style) is the common way to get here, and the user must
// hear what was expected rather than a count of rows.
// [[Rcpp::export(rng = false)]]
Rcpp::List position_groups_cpp(chronoset::ListArg by, double n) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    // The range test is negated as a whole so that NaN, which fails every comparison, is refused
    // here and never reaches the cast below.
    if (!(n >= 0 && n <= static_cast<double>(R_XLEN_T_MAX)) || n != std::floor(n)) {
      stop("`n` must be a whole number of elements, not %s.", number_text(n).c_str());
    }
    const R_xlen_t size = static_cast<R_xlen_t>(n);
    const R_xlen_t G = Rf_xlength(by);
    // A factor's codes would pass for positions; classed vectors are values.
    for (R_xlen_t g = 0; g < G; ++g) {
      if (OBJECT(VECTOR_ELT(by, g))) stop("`by[[%lld]]` must be a plain vector of positions, not a classed one.", (long long)g + 1);
    }
    // Establishes that every group is an integer or double vector of whole positions from 1 to
    // size; the type switch, the casts and the indexing below depend on it.
    validate_by(by, size);
    R_xlen_t total = 0;
    for (R_xlen_t g = 0; g < G; ++g) total += Rf_xlength(VECTOR_ELT(by, g));
    // The total is bounded before anything is allocated, and it also keeps each group's length
    // within the int stored in `runs`.
    if (total > INT_MAX) stop("`by` lists %lld positions, more than an order vector can hold.", (long long)total);
    SEXP order = protect(Rf_allocVector(INTSXP, total));
    SEXP runs = protect(Rf_allocVector(INTSXP, G));
    SEXP repeat = protect(Rf_allocVector(INTSXP, 3));
    int* po = INTEGER(order);
    int* pr = INTEGER(runs);
    int* prep = INTEGER(repeat);
    // Zeros mean that no row was repeated; they cannot be mistaken for a real report, whose three
    // numbers all start at 1.
    prep[0] = prep[1] = prep[2] = 0;
    // The group (1-based) that first named each row; 0 for none yet.
    std::vector<int>& owner = scratch<int>();
    owner.assign(static_cast<std::size_t>(size), 0);
    // Must be a different vector from `owner`, which is also an int scratch, as reading a group
    // could otherwise overwrite the ownership marks.
    std::vector<int>& int_copy = scratch<int>();
    std::vector<double>& double_copy = scratch<double>();
    R_xlen_t at = 0;
    for (R_xlen_t g = 0; g < G; ++g) {
      SEXP v = VECTOR_ELT(by, g);
      const R_xlen_t m = XLENGTH(v);
      if (m > INT_MAX) stop("`by[[%lld]]` has more positions than a group can hold.", (long long)g + 1);
      pr[g] = static_cast<int>(m);
      // Generic so that one body serves integer and double positions. It shares `at` across
      // groups, which is what lays the groups end to end in `order`.
      auto take = [&](const auto* p) {
        for (R_xlen_t j = 0; j < m; ++j) {
          // validate_by has checked every position is a whole number in 1..n.
          const int x = static_cast<int>(p[j]);
          int& first = owner[static_cast<std::size_t>(x) - 1];
          // Only the first repeat is recorded, as prep[0] is nonzero afterwards. For groups (1,2)
          // and (3,2) it is 2, 2, 1: group 2, index 2, first named by group 1. A row repeated
          // within one group is caught as well, so (4,4) alone gives 1, 2, 1.
          if (first != 0 && prep[0] == 0) {
            prep[0] = static_cast<int>(g) + 1;
            prep[1] = static_cast<int>(j) + 1;
            prep[2] = first;
          }
          // The mark is set once and not replaced, so it keeps naming the first group that used
          // the row.
          if (first == 0) first = static_cast<int>(g) + 1;
          // Repeated positions are written too, so `order` is filled completely and the run
          // lengths still add up to its length.
          po[at++] = x;
        }
      };
      if (TYPEOF(v) == INTSXP) {
        take(group_positions(v, int_copy));
      } else {
        take(group_positions(v, double_copy));
      }
      add_work(1 + static_cast<std::size_t>(m));
    }
    SEXP res = protect(Rf_allocVector(VECSXP, 3));
    SET_VECTOR_ELT(res, 0, order);
    SET_VECTOR_ELT(res, 1, runs);
    SET_VECTOR_ELT(res, 2, repeat);
    SEXP names = protect(Rf_allocVector(STRSXP, 3));
    // Rf_mkChar allocates, but its result is stored in the protected vector straight away, with no
    // other allocation in between that could collect it.
    SET_STRING_ELT(names, 0, Rf_mkChar("order"));
    SET_STRING_ELT(names, 1, Rf_mkChar("runs"));
    SET_STRING_ELT(names, 2, Rf_mkChar("repeated"));
    Rf_setAttrib(res, R_NamesSymbol, names);
    return res;
  }));
}
