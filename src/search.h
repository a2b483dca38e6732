// Finding a place in a long sorted span list without walking it.
//
// The element-wise verbs pair one element with another, and the commonest
// uneven pair is a schedule of thousands of spans recycled against short
// events. A walk from the schedule's start costs its length for every pair;
// galloping from where the walk stands costs the log of the distance it
// skips, so a pair of sizes k and m costs about k log(m / k), and two lists
// of similar size still cost about k + m.
//
// Every search here stands in for a loop that steps one span at a time past
// spans that cannot change the result, and skips exactly those spans: the
// test it searches on is the loop's own test, and it is monotone over an
// element because starts and ends both ascend (end_j <= start_j+1). The
// searches stay within [from, n) whatever the values are.
#ifndef CHRONOSET_SEARCH_H
#define CHRONOSET_SEARCH_H

namespace chronoset {

// The first index j in [from, n) for which `before(a[j])` is false, or n,
// assuming `before` holds on a prefix of the list. Checks a[from] first, so a
// walk that skips nothing costs one compare, as the loop it replaces did.
//
// From a list's first span nothing says where the place is (an event may
// fall anywhere in a schedule), so the first search of a pair bisects the
// whole list: about log2(n) compares, where galloping there would take twice
// as many. Later searches start where the last left off and gallop.
template <class Before>
inline int gallop(const double* a, int from, int n, Before before) {
  if (from >= n || !before(a[from])) return from;
  // before(a[lo]) holds; find a hi with !before(a[hi]) or hi = n.
  int lo = from;
  int hi = n;
  if (from > 0) {
    hi = from + 1;
    long long step = 1;
    while (hi < n && before(a[hi])) {
      lo = hi;
      step <<= 1;
      hi = (n - lo > step) ? lo + static_cast<int>(step) : n;
    }
  }
  // before(a[lo]) holds and the place is in (lo, hi]. Halving the length
  // whichever way the compare goes keeps the place in (lo, lo + len] and
  // every probe below hi, and makes the step a conditional move: where the
  // place falls is random, so a branch on it would miss half the time.
  int len = hi - lo;
  while (len > 1) {
    const int half = len / 2;
    lo += before(a[lo + half]) ? half : 0;
    len -= half;
  }
  return lo + 1;
}

// A pair is searched rather than merged when one list is this many times the
// other: below it, galloping's extra compares cost more than the steps they
// save.
constexpr int kSearchRatio = 8;

inline bool searches(int longer, int shorter) {
  return longer / kSearchRatio > shorter;
}

}  // namespace chronoset

#endif
