#include "join_keys.h"

#include <algorithm>

#include "overlaps.h"

namespace chronoset {

int read_group_count(const Integers& n_groups) {
  if (n_groups.size() != 1 || n_groups.data()[0] == NA_INTEGER || n_groups.data()[0] < 0) {
    stop("`n_groups` must be a single count of at least 0.");
  }
  return n_groups.data()[0];
}

const int* read_groups(const Integers& group, const char* group_name, R_xlen_t n,
                       const char* size_name, int groups) {
  if (group.size() != n) {
    stop("`%s` has %lld values but `%s` has %lld elements.", group_name,
         static_cast<long long>(group.size()), size_name, static_cast<long long>(n));
  }
  std::vector<int>& ids = scratch<int>();
  ids.resize(static_cast<std::size_t>(n));
  const int* g = group.data();
  for (R_xlen_t i = 0; i < n; ++i) {
    const int v = g[i];
    if (v < 1 || v > groups) {
      if (v == NA_INTEGER) {
        stop("`%s[%lld]` is NA, but must be a group from 1 to %d.", group_name,
             static_cast<long long>(i) + 1, groups);
      }
      stop("`%s[%lld]` is %d, but must be a group from 1 to %d.", group_name,
           static_cast<long long>(i) + 1, v, groups);
    }
    ids[i] = v - 1;
  }
  add_work(static_cast<std::size_t>(n));
  return ids.data();
}

KeyGroups two_sided_keys(R_xlen_t nx, const char* x_size_name, R_xlen_t ny,
                         const char* y_size_name, const Integers& x_group,
                         const Integers& y_group, const Integers& n_groups) {
  const int groups = read_group_count(n_groups);
  const int* xg = read_groups(x_group, "x_group", nx, x_size_name, groups);
  const int* yg = read_groups(y_group, "y_group", ny, y_size_name, groups);
  return KeyGroups{xg, yg, groups, true};
}

KeyGroups self_keys(R_xlen_t n, const char* size_name, const Integers& group,
                    const Integers& n_groups) {
  const int groups = read_group_count(n_groups);
  if (group.size() == 0) return kNoKeys;
  const int* g = read_groups(group, "group", n, size_name, groups);
  return KeyGroups{g, g, groups, true};
}

void group_pairs(const std::vector<int>& pn, const std::vector<int>& ph, R_xlen_t n, bool dupes,
                 std::vector<int>& hay, std::vector<int>& counts) {
  const std::size_t k = pn.size();
  std::vector<std::size_t>& next = scratch<std::size_t>();
  next.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::size_t p = 0; p < k; ++p) ++next[static_cast<std::size_t>(pn[p]) + 1];
  for (R_xlen_t i = 0; i < n; ++i) next[i + 1] += next[i];
  hay.resize(k);
  for (std::size_t p = 0; p < k; ++p) hay[next[pn[p]]++] = ph[p];
  add_work(2 * k + static_cast<std::size_t>(n));
  // next[i] is now where group i ends.
  counts.resize(static_cast<std::size_t>(n));
  int* h = hay.data();
  std::size_t lo = 0, out = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const std::size_t hi = next[i];
    const std::size_t m = hi - lo;
    // Pairs mostly arrive in haystack order already.
    if (m > 1 && !std::is_sorted(h + lo, h + hi)) {
      if (m <= 16) {
        for (std::size_t a = lo + 1; a < hi; ++a) {
          const int v = h[a];
          std::size_t b = a;
          for (; b > lo && h[b - 1] > v; --b) h[b] = h[b - 1];
          h[b] = v;
        }
      } else {
        std::sort(h + lo, h + hi);
      }
    }
    // Groups are packed towards the front as repeats are dropped.
    std::size_t w = out;
    for (std::size_t a = lo; a < hi; ++a) {
      if (dupes && w > out && h[w - 1] == h[a]) continue;
      h[w++] = h[a];
    }
    counts[i] = static_cast<int>(w - out);
    out = w;
    lo = hi;
    add_work(1 + m);
  }
  hay.resize(out);
  next = std::vector<std::size_t>();  // called again for every compaction
}

}  // namespace chronoset
