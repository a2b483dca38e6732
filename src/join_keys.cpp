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

namespace {

// Ids index per-group offsets, so a count of groups far above the number of
// elements would cost memory and time for groups that hold nothing (2^31 - 1
// groups over two elements is 16 GB of offsets). Such ids are renumbered
// densely before any per-group table is made, in their order, so that the
// groups keep theirs. Returns the new count.
int compact_ids(int* x, std::size_t nx, int* y, std::size_t ny) {
  std::vector<int>& ids = scratch<int>();
  ids.reserve(nx + ny);
  ids.assign(x, x + nx);
  ids.insert(ids.end(), y, y + ny);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  auto rank = [&](int v) { return static_cast<int>(std::lower_bound(ids.begin(), ids.end(), v) - ids.begin()); };
  for (std::size_t k = 0; k < nx; ++k) x[k] = rank(x[k]);
  for (std::size_t k = 0; k < ny; ++k) y[k] = rank(y[k]);
  add_work(3 * (nx + ny));
  const int count = static_cast<int>(ids.size());
  ids = std::vector<int>();
  return count;
}

bool sparse(int groups, R_xlen_t elements) { return static_cast<double>(groups) > static_cast<double>(elements); }

// The 0-based key group of every element of one side (n elements, the size
// argument named `size_name`), in the call's scratch. Ids index per-group
// offsets, so each is checked before any is used.
int* read_ids(const Integers& group, const char* group_name, R_xlen_t n, const char* size_name,
              int groups) {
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

}  // namespace

KeyGroups two_sided_keys(R_xlen_t nx, const char* x_size_name, R_xlen_t ny,
                         const char* y_size_name, const Integers& x_group,
                         const Integers& y_group, const Integers& n_groups) {
  int groups = read_group_count(n_groups);
  int* xg = read_ids(x_group, "x_group", nx, x_size_name, groups);
  int* yg = read_ids(y_group, "y_group", ny, y_size_name, groups);
  if (sparse(groups, nx + ny)) {
    groups = compact_ids(xg, static_cast<std::size_t>(nx), yg, static_cast<std::size_t>(ny));
  }
  return KeyGroups{xg, yg, groups, true};
}

KeyGroups self_keys(R_xlen_t n, const char* size_name, const Integers& group,
                    const Integers& n_groups) {
  int groups = read_group_count(n_groups);
  if (group.size() == 0) return kNoKeys;
  int* g = read_ids(group, "group", n, size_name, groups);
  if (sparse(groups, n)) groups = compact_ids(g, static_cast<std::size_t>(n), nullptr, 0);
  return KeyGroups{g, g, groups, true};
}

void group_pairs(const std::vector<int>& pn, const std::vector<int>& ph, R_xlen_t n, bool dupes,
                 std::vector<int>& hay, std::vector<int>& counts) {
  const std::size_t k = pn.size();
  std::vector<std::size_t>& next = scratch<std::size_t>();
  next.assign(static_cast<std::size_t>(n) + 1, 0);
  // Counts go one slot up so that the running sums turn next[i] into the start of group i. With pn
  // = {1, 0, 1} and n = 2, the sums are {0, 1, 3}, and placing the pairs advances them to {1, 3,
  // 3}.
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
      // Repeats are adjacent after sorting. Without w > out, a needle's first position could be
      // compared with the previous needle's last and wrongly dropped. Since w never passes a, no
      // unread position is overwritten.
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
