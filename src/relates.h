// Allen's interval relations and the position tests of range algebra, read
// off each element's hull: element by element into a logical vector, and as
// joins between whole vectors.
//
// With x's hull [a, b] and y's hull [c, d] (closed, a <= b, c <= d), the
// thirteen relations below hold one at a time: every pair of non-empty
// elements stands in exactly one. "meets" is the closed reading of touching,
// b == c, for two spans that each last; an instant on an end of a longer
// span starts or finishes it instead, so that the thirteen stay apart.
#ifndef CHRONOSET_RELATES_H
#define CHRONOSET_RELATES_H

#include <Rcpp.h>

#include "chronoset_types.h"
#include "views.h"

namespace chronoset {

enum Relation {
  kPrecedes,
  kPrecededBy,
  kMeets,
  kMetBy,
  kOverlapsRel,
  kOverlappedBy,
  kStartsRel,
  kStartedBy,
  kDuring,
  kContainsRel,
  kFinishes,
  kFinishedBy,
  kEqualsRel,
  // the position tests: strictly before and after are precedes and
  // preceded_by; these three have no relation of their own
  kNotExtendRight,
  kNotExtendLeft,
  kAdjacent
};

constexpr int kAllenCount = 13;

template <Relation R>
inline bool hulls_relate(double a, double b, double c, double d) {
  switch (R) {
    case kPrecedes: return b < c;
    case kPrecededBy: return d < a;
    case kMeets: return (b == c) & (a < b) & (c < d);
    case kMetBy: return (d == a) & (c < d) & (a < b);
    case kOverlapsRel: return (a < c) & (c < b) & (b < d);
    case kOverlappedBy: return (c < a) & (a < d) & (d < b);
    case kStartsRel: return (a == c) & (b < d);
    case kStartedBy: return (a == c) & (d < b);
    case kDuring: return (c < a) & (b < d);
    case kContainsRel: return (a < c) & (d < b);
    case kFinishes: return (b == d) & (c < a);
    case kFinishedBy: return (b == d) & (a < c);
    case kEqualsRel: return (a == c) & (b == d);
    case kNotExtendRight: return b <= d;
    case kNotExtendLeft: return a >= c;
    case kAdjacent: return ((b == c) & (a < b) & (c < d)) | ((d == a) & (c < d) & (a < b));
  }
  return false;
}

// The element-wise test: an empty element has no hull and stands in no
// relation.
template <Relation R>
struct HullRelates {
  bool operator()(const SetView& x, const SetView& y) const {
    if (x.size == 0 || y.size == 0) return false;
    return hulls_relate<R>(x.starts[0], x.ends[x.size - 1], y.starts[0], y.ends[y.size - 1]);
  }
};

}  // namespace chronoset

#endif
