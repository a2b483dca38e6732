#include "order.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

using namespace chronoset;

// Dense rank of every element in chronological order: equal elements share a
// rank, ranks have no gaps, NA elements get NA. A rank rather than an order
// because it serves as a sort key directly, and one call ranks the whole
// vector, however vctrs then sorts it.
// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector spanset_rank_cpp(chronoset::SpansetArg x) {
  return Rcpp::IntegerVector(guarded_compact([&]() -> SEXP {
    const SpansetVectorView view(x);
    const R_xlen_t n = view.length();
    if (n > R_xlen_t(INT_MAX)) chronoset::stop("`size` is too long to be ranked (%.0f elements).", double(n));
    SEXP out = protect(Rf_allocVector(INTSXP, n));
    int* rank = INTEGER(out);
    // Every element is read (and checked) once; the sort then compares views.
    std::vector<SetView>& elems = scratch<SetView>();
    std::vector<int>& idx = scratch<int>();
    elems.reserve(static_cast<std::size_t>(n));
    idx.reserve(static_cast<std::size_t>(n));
    for (R_xlen_t i = 0; i < n; ++i) {
      const SetView e = view.element(i);
      elems.push_back(e);
      if (e.is_na) {
        rank[i] = NA_INTEGER;
      } else {
        idx.push_back(static_cast<int>(i));
      }
      add_work(work_of(e));
    }
    const SetView* el = elems.data();
    std::sort(idx.begin(), idx.end(), [el](int a, int b) {
      add_work(1);
      return compare_sets(el[a], el[b]) < 0;
    });
    int r = 0;
    for (std::size_t j = 0; j < idx.size(); ++j) {
      if (j == 0 || compare_sets(el[idx[j - 1]], el[idx[j]]) != 0) ++r;
      rank[idx[j]] = r;
    }
    return out;
  }));
}

// A text key per element that sorts (bytewise) and matches as the elements
// do: 32 hex digits per span, the order bits of its start and end. Empty
// elements get "", which sorts first, and NA elements NA. Unlike a rank, a
// key means the same in every vector, so two vectors can be compared or
// matched through their keys.
// [[Rcpp::export(rng = false)]]
Rcpp::CharacterVector spanset_key_cpp(chronoset::SpansetArg x) {
  return Rcpp::CharacterVector(guarded_compact([&]() -> SEXP {
    static const char hex[] = "0123456789abcdef";
    const SpansetVectorView view(x);
    const R_xlen_t n = view.length();
    SEXP out = protect(Rf_allocVector(STRSXP, n));
    std::vector<char>& buf = scratch<char>();
    for (R_xlen_t i = 0; i < n; ++i) {
      const SetView e = view.element(i);
      add_work(work_of(e));
      if (e.is_na || e.size == 0) {
        SET_STRING_ELT(out, i, e.is_na ? NA_STRING : R_BlankString);
        continue;
      }
      const std::size_t len = static_cast<std::size_t>(e.size) * 32;
      if (len > std::size_t(INT_MAX)) chronoset::stop("Element %.0f of `size` has too many spans for a key.", double(i + 1));
      buf.resize(len);
      char* p = buf.data();
      for (int j = 0; j < e.size; ++j) {
        const std::uint64_t v[2] = {order_bits(e.starts[j]), order_bits(e.ends[j])};
        for (std::uint64_t b : v) {
          for (int s = 60; s >= 0; s -= 4) *p++ = hex[(b >> s) & 0xf];
        }
      }
      SET_STRING_ELT(out, i, Rf_mkCharLenCE(buf.data(), static_cast<int>(len), CE_UTF8));
    }
    return out;
  }));
}
