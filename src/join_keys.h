// What the join families share besides the sweep: the key groups that
// restrict a join to equal keys, and the grouping of found pairs by needle.
//
// The R side matches the two sides' keys once and hands over small integer
// ids, so native code never compares keys themselves: a grouped join orders
// each side's spans by group (keeping time order within a group) and runs
// the same sweep over every group's stretch of both lists.
#ifndef CHRONOSET_JOIN_KEYS_H
#define CHRONOSET_JOIN_KEYS_H

#include <Rcpp.h>

#include <cstddef>
#include <vector>

#include "chronoset_types.h"
#include "entry.h"

namespace chronoset {

struct TaggedSpan;

// Key groups of the elements of both sides, as 0-based ids below `count`;
// in a self-join `y` is `x`. Whether the join is grouped is said outright:
// the ids of a side with no elements may well sit at a null pointer, and a
// grouped join must stay grouped on both sides when one of them is empty.
struct KeyGroups {
  const int* x;
  const int* y;
  int count;
  bool grouped;
};

constexpr KeyGroups kNoKeys{nullptr, nullptr, 0, false};

// `n_groups` as a count, refused unless a single integer of at least 0.
int read_group_count(const Integers& n_groups);

// Keys of a two-sided grouped join: ids from 1 to n_groups on both sides.
KeyGroups two_sided_keys(R_xlen_t nx, const char* x_size_name, R_xlen_t ny,
                         const char* y_size_name, const Integers& x_group,
                         const Integers& y_group, const Integers& n_groups);

// Keys of a self-join; no group ids at all mean one group.
KeyGroups self_keys(R_xlen_t n, const char* size_name, const Integers& group,
                    const Integers& n_groups);

// Orders spans already sorted by start by the key group of their element
// (0-based ids below `groups`), keeping start order within a group: a
// counting sort, which is stable. offsets[g] is where group g begins and
// offsets[groups] is the end.
// Any record with an `elt` will do.
template <class T>
void order_by_group(std::vector<T>& a, const int* group, int groups,
                    std::vector<std::size_t>& offsets) {
  offsets.assign(static_cast<std::size_t>(groups) + 1, 0);
  const std::size_t n = a.size();
  // Each record's group read once: records sorted by time visit the ids at
  // random.
  std::vector<int>& of = scratch<int>();
  of.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    of[k] = group[a[k].elt];
    ++offsets[static_cast<std::size_t>(of[k]) + 1];
  }
  for (int g = 0; g < groups; ++g) offsets[g + 1] += offsets[g];
  std::vector<std::size_t>& next = scratch<std::size_t>();
  next.assign(offsets.begin(), offsets.end() - 1);
  std::vector<T>& out = scratch<T>();
  out.resize(n);
  for (std::size_t k = 0; k < n; ++k) out[next[of[k]]++] = a[k];
  a.swap(out);
  out = std::vector<T>();
  next = std::vector<std::size_t>();
  of = std::vector<int>();
  add_work(2 * n + static_cast<std::size_t>(groups));
}

// The stretches of a side's span list a join runs over: one per key group,
// or the whole list when the join is not grouped. Both sides of a join take
// theirs from the same `grouped`, so that they have as many stretches.
struct Stretches {
  const std::size_t* offsets;  // count + 1 of them
  int count;

  std::size_t begin(int g) const { return offsets[g]; }
  std::size_t end(int g) const { return offsets[g + 1]; }
};

// Orders `a` (sorted by start) by the groups of `group` when `grouped` and
// returns its stretches, `groups` of them even when `a` is empty; otherwise
// one stretch of the whole list.
template <class T>
Stretches group_stretches(std::vector<T>& a, bool grouped, const int* group, int groups) {
  std::vector<std::size_t>& offsets = scratch<std::size_t>();
  if (!grouped) {
    offsets.assign({0, a.size()});
    return Stretches{offsets.data(), 1};
  }
  order_by_group(a, group, groups, offsets);
  return Stretches{offsets.data(), groups};
}

// Groups pairs (needle pn[k], haystack ph[k]) by needle, each group in
// haystack order, without repeats when `dupes` says there may be some: `hay`
// gets the positions and `counts[i]` the size of group i, whose positions
// begin where the sizes before it end.
void group_pairs(const std::vector<int>& pn, const std::vector<int>& ph, R_xlen_t n, bool dupes,
                 std::vector<int>& hay, std::vector<int>& counts);

}  // namespace chronoset

#endif
