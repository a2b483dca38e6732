// Which connected piece each element falls in: the pieces a squash with the
// same gap makes, with an element of several spans joining every piece its
// spans reach. Sessions, eras and incidents, where the rows are kept and
// each needs the id of its piece.
//
// One sweep over the spans sorted by start finds the squash's pieces; a
// union-find over elements joins pieces that share an element. A piece set
// takes its id when the sweep first reaches one of its spans, so ids follow
// the earliest start of each set.
#include <climits>
#include <cmath>
#include <vector>

#include "join_keys.h"
#include "overlaps.h"
#include "squash.h"

using namespace chronoset;

namespace {

int find_root(int* parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

void gather(const SpansetVectorView& view, bool grouped, const int* group, std::vector<TaggedSpan>& spans) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length(view.names.size, n);
  spans.reserve(static_cast<std::size_t>(n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const SetView e = view.element(i);
    add_work(work_of(e));
    if (e.is_na || e.size == 0 || (grouped && group[i] < 0)) continue;
    check_no_nan(e, i, view.names);
    for (int j = 0; j < e.size; ++j) spans.emplace_back(e.starts[j], e.ends[j], static_cast<int>(i));
  }
}

// Points need no span-set record of their own: each is an instant.
void gather(const PointVectorView& view, bool grouped, const int* group, std::vector<TaggedSpan>& spans) {
  const R_xlen_t n = view.length();
  if (n > INT_MAX) stop_overlap_length("x", n);
  spans.reserve(static_cast<std::size_t>(n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const double p = view.points[i];
    if (std::isnan(p) || (grouped && group[i] < 0)) continue;
    spans.emplace_back(p, p, static_cast<int>(i));
  }
  add_work(static_cast<std::size_t>(n));
}

// Without `grouped`, the whole vector; with it, `group` holds the 0-based
// group of every element, -1 for an element in no group (it gets NA).
template <class View>
SEXP identify(const View& view, double gap, bool grouped, const int* group, int groups) {
  if (!(gap >= 0)) stop_bad_gap(gap);
  const R_xlen_t n = view.length();
  std::vector<TaggedSpan>& spans = scratch<TaggedSpan>();
  gather(view, grouped, group, spans);
  sort_tagged(spans);
  const Stretches st = group_stretches(spans, grouped, group, groups);

  std::vector<int>& parent = scratch<int>();
  parent.resize(static_cast<std::size_t>(n));
  for (R_xlen_t i = 0; i < n; ++i) parent[i] = static_cast<int>(i);
  int* up = parent.data();
  for (int g = 0; g < st.count; ++g) {
    const std::size_t b = st.begin(g), z = st.end(g);
    if (b == z) continue;
    double ce = spans[b].end;
    int rep = find_root(up, spans[b].elt);
    for (std::size_t k = b + 1; k < z; ++k) {
      if ((k & 4095) == 0) add_work(4096);
      const TaggedSpan& x = spans[k];
      // As merge_sorted: ce >= s first settles two equal infinities.
      if (ce >= x.start || x.start - ce <= gap) {
        if (x.end > ce) ce = x.end;
        const int r = find_root(up, x.elt);
        if (r != rep) {
          // The smaller position as root keeps trees shallow enough and the
          // choice reproducible; which root wins changes no id.
          if (r < rep) {
            up[rep] = r;
            rep = r;
          } else {
            up[r] = rep;
          }
        }
      } else {
        ce = x.end;
        rep = find_root(up, x.elt);
      }
    }
  }

  SEXP out = protect(Rf_allocVector(INTSXP, n));
  int* res = INTEGER(out);
  std::fill(res, res + n, NA_INTEGER);
  // Ids by the first span reached: stretches in group order, each in time
  // order. The root's slot in `res` holds its set's id until the end.
  std::vector<int>& id = scratch<int>();
  id.assign(static_cast<std::size_t>(n), 0);
  int next = 0;
  for (const TaggedSpan& x : spans) {
    int& slot = id[find_root(up, x.elt)];
    if (slot == 0) slot = ++next;
  }
  for (const TaggedSpan& x : spans) res[x.elt] = id[find_root(up, x.elt)];
  add_work(3 * spans.size() + static_cast<std::size_t>(n));
  return out;
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_identify_cpp(chronoset::SpansetArg x, double gap) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    return identify(SpansetVectorView(x), gap, false, nullptr, 0);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector point_identify_cpp(chronoset::Doubles x, double gap) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    return identify(PointVectorView(x), gap, false, nullptr, 0);
  }));
}

namespace {

// The group of every element from runs of an order vector, -1 for none.
template <class View>
SEXP identify_runs(const View& view, const Integers& order, const Integers& runs, double gap) {
  const RunGroups groups(order, runs, view.length());
  const R_xlen_t n = view.length();
  const R_xlen_t G = groups.size();
  if (G > INT_MAX) stop("`runs` has more groups than an integer can count.");
  std::vector<int>& group = scratch<int>();
  group.assign(static_cast<std::size_t>(n), -1);
  for (R_xlen_t g = 0; g < G; ++g) {
    groups.visit(g, [&](const int* pos, R_xlen_t m) {
      for (R_xlen_t k = 0; k < m; ++k) group[pos[k] - 1] = static_cast<int>(g);
      add_work(1 + static_cast<std::size_t>(m));
    });
  }
  return identify(view, gap, true, group.data(), static_cast<int>(G));
}

}  // namespace

// The same within each group of elements, given as runs of an order vector;
// ids go on counting from one group to the next.
// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_identify_runs_cpp(chronoset::SpansetArg x, chronoset::Integers order,
                                              chronoset::Integers runs, double gap) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    return identify_runs(SpansetVectorView(x), order, runs, gap);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector point_identify_runs_cpp(chronoset::Doubles x, chronoset::Integers order,
                                            chronoset::Integers runs, double gap) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    return identify_runs(PointVectorView(x), order, runs, gap);
  }));
}
