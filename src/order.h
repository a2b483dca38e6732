// Chronological order of span-set elements: lexicographic over the spans
// (first start, first end, second start, ...), so an empty element comes
// before any other and an element before every longer one it begins.
//
// Values are compared through `order_bits()`, an unsigned integer that sorts
// as the double does. That makes the comparison a strict weak order even for
// a malformed record holding a NaN (which std::sort needs to stay within its
// bounds), and lets the text keys agree with the rank by construction.
#ifndef CHRONOSET_ORDER_H
#define CHRONOSET_ORDER_H

#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "views.h"

namespace chronoset {

// -0 is read as 0 (they are the same instant) and every NaN as one value
// above Inf.
inline std::uint64_t order_bits(double d) {
  constexpr std::uint64_t sign = std::uint64_t(1) << 63;
  if (d == 0) d = 0.0;
  std::uint64_t b;
  if (std::isnan(d)) {
    b = 0x7ff8000000000000ULL;
  } else {
    std::memcpy(&b, &d, sizeof b);
  }
  return (b & sign) ? ~b : (b | sign);
}

// -1, 0 or 1 as a sorts before, with or after b; both non-NA.
inline int compare_sets(const SetView& a, const SetView& b) {
  const int k = a.size < b.size ? a.size : b.size;
  for (int j = 0; j < k; ++j) {
    const std::uint64_t as = order_bits(a.starts[j]), bs = order_bits(b.starts[j]);
    if (as != bs) return as < bs ? -1 : 1;
    const std::uint64_t ae = order_bits(a.ends[j]), be = order_bits(b.ends[j]);
    if (ae != be) return ae < be ? -1 : 1;
  }
  return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
}

}  // namespace chronoset

#endif
