#include "parse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "buffer.h"
#include "format.h"
#include "views.h"

using namespace chronoset;

namespace {

// A cursor over one string; every read stops at its terminating NUL.
struct Cursor {
  const char* p;
  const char* fail;  // what was expected where reading stopped

  void skip_space() {
    while (*p == ' ' || *p == '\t') ++p;
  }
  bool take(char c) {
    if (*p != c) return false;
    ++p;
    return true;
  }
  // Exactly `n` digits (or, with n_max > n, between n and n_max).
  bool digits(int n, int n_max, long long& v) {
    v = 0;
    int k = 0;
    while (k < n_max && *p >= '0' && *p <= '9') {
      v = v * 10 + (*p - '0');
      ++p;
      ++k;
    }
    return k >= n;
  }
  bool expect(bool ok, const char* what) {
    if (!ok && fail == nullptr) fail = what;
    return ok;
  }
};

bool days_in_month_ok(long long y, long long m, long long d) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= len[m - 1] + (m == 2 && leap ? 1 : 0);
}

// One value: "-Inf", "Inf", "@seconds" or an ISO 8601 date-time with offset.
bool read_value(Cursor& c, double& out) {
  c.skip_space();
  if (std::strncmp(c.p, "-Inf", 4) == 0 || std::strncmp(c.p, "+Inf", 4) == 0) {
    out = c.p[0] == '-' ? R_NegInf : R_PosInf;
    c.p += 4;
    return true;
  }
  if (std::strncmp(c.p, "Inf", 3) == 0) {
    out = R_PosInf;
    c.p += 3;
    return true;
  }
  if (*c.p == '@') {
    ++c.p;
    // strtod would also take "nan", "inf" and hexadecimal; a plain decimal
    // number is all that is ever written.
    const char* q = c.p;
    if (*q == '-' || *q == '+') ++q;
    if (!c.expect(*q >= '0' && *q <= '9', "a number of seconds after '@'")) return false;
    char* endp = nullptr;
    out = std::strtod(c.p, &endp);
    c.p = endp;
    return c.expect(std::isfinite(out), "a finite number of seconds after '@'");
  }
  int sign = 1;
  if (*c.p == '-' || *c.p == '+') sign = *c.p++ == '-' ? -1 : 1;
  long long y, mo, d, h, mi, s = 0;
  if (!c.expect(c.digits(4, 10, y), "a date-time such as 2024-03-04T09:00:00Z")) return false;
  y *= sign;
  if (!c.expect(c.take('-') && c.digits(2, 2, mo) && c.take('-') && c.digits(2, 2, d),
                "a date as YYYY-MM-DD")) {
    return false;
  }
  if (!c.expect(days_in_month_ok(y, mo, d), "a valid calendar date")) return false;
  if (!c.expect(c.take('T') || c.take('t') || c.take(' '), "'T' and a time of day after the date")) {
    return false;
  }
  if (!c.expect(c.digits(2, 2, h) && c.take(':') && c.digits(2, 2, mi), "a time of day as hh:mm:ss")) {
    return false;
  }
  long long ticks = 0;
  int nd = 0;
  if (c.take(':')) {
    if (!c.expect(c.digits(2, 2, s), "seconds as two digits")) return false;
    if (c.take('.') || c.take(',')) {
      const char* before = c.p;
      if (!c.expect(c.digits(1, 9, ticks), "one to nine decimals of a second")) return false;
      nd = static_cast<int>(c.p - before);
    }
  }
  if (!c.expect(h <= 23 && mi <= 59 && s <= 59, "a valid time of day")) return false;
  long long off = 0;
  if (c.take('Z') || c.take('z')) {
    off = 0;
  } else if (*c.p == '+' || *c.p == '-') {
    const int osign = *c.p++ == '-' ? -1 : 1;
    long long oh, om = 0, os = 0;
    if (!c.expect(c.digits(2, 2, oh), "a UTC offset as +hh:mm")) return false;
    const bool colon = c.take(':');
    if (colon || (*c.p >= '0' && *c.p <= '9')) {
      if (!c.expect(c.digits(2, 2, om), "a UTC offset as +hh:mm")) return false;
      if ((colon && c.take(':')) || (!colon && *c.p >= '0' && *c.p <= '9')) {
        if (!c.expect(c.digits(2, 2, os), "a UTC offset as +hh:mm:ss")) return false;
      }
    }
    if (!c.expect(oh <= 23 && om <= 59 && os <= 59, "a valid UTC offset")) return false;
    off = osign * (oh * 3600 + om * 60 + os);
  } else {
    c.expect(false, "a UTC offset ('Z' or +hh:mm) after the time, so that the time is unambiguous");
    return false;
  }
  const long long secs = days_from_civil(y, static_cast<int>(mo), static_cast<int>(d)) * 86400 +
                         h * 3600 + mi * 60 + s - off;
  out = iso_value(secs, ticks, nd);
  return true;
}

}  // namespace

// Span sets from their text form: NA (or "NA", or a blank string) for NA,
// "{}" for an empty element. Spans may come in any order and overlap; each
// element comes out in normal form. A text that does not read is an error
// naming its position in `arg`.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_parse_cpp(SEXP x, chronoset::StringArg arg_name) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const char* arg = arg_name.is_na() ? "x" : CHAR(arg_name.charsxp());
    if (TYPEOF(x) != STRSXP) chronoset::stop("`%s` must be a character vector.", arg);
    const R_xlen_t n = XLENGTH(x);
    SpansetBuffer out(n, 8);
    std::vector<double>& ps = scratch<double>();
    std::vector<double>& pe = scratch<double>();
    std::vector<std::size_t>& idx = scratch<std::size_t>();
    for (R_xlen_t i = 0; i < n; ++i) {
      SEXP el = STRING_ELT(x, i);
      if (el == NA_STRING) {
        out.add_na_element();
        continue;
      }
      Cursor c{CHAR(el), nullptr};
      add_work(static_cast<std::size_t>(LENGTH(el)) / 16 + 1);
      c.skip_space();
      const char* rest = c.p;
      auto blank_after = [&](const char* q) {
        while (*q == ' ' || *q == '\t') ++q;
        return *q == '\0';
      };
      if (*rest == '\0' || (std::strncmp(rest, "NA", 2) == 0 && blank_after(rest + 2))) {
        out.add_na_element();
        continue;
      }
      if (std::strncmp(rest, "{}", 2) == 0 && blank_after(rest + 2)) {
        out.add_empty_element();
        continue;
      }
      ps.clear();
      pe.clear();
      bool sorted = true;
      for (;;) {
        double a, b;
        const char* span_at = c.p;
        bool ok = read_value(c, a);
        b = a;
        if (ok) {
          c.skip_space();
          if (c.take('/')) ok = read_value(c, b);
        }
        if (ok && !(a <= b)) {
          chronoset::stop("`%s[%lld]` has a span whose start lies after its end, at character %lld: \"%s\".",
                          arg, static_cast<long long>(i + 1),
                          static_cast<long long>(span_at - CHAR(el) + 1), CHAR(el));
        }
        if (ok) {
          c.skip_space();
          if (!ps.empty() && a < ps.back()) sorted = false;
          ps.push_back(a);
          pe.push_back(b);
          if (c.take(kIsoSpanSeparator)) continue;
          if (*c.p == '\0') break;
          c.expect(false, "'/', '|' or the end of the text");
        }
        const long long at = static_cast<long long>(c.p - CHAR(el) + 1);
        if (LENGTH(el) > 200) {
          chronoset::stop("`%s[%lld]` is not a span set in text form: expected %s at character %lld.",
                          arg, static_cast<long long>(i + 1), c.fail, at);
        }
        chronoset::stop("`%s[%lld]` is not a span set in text form: expected %s at character %lld of \"%s\".",
                        arg, static_cast<long long>(i + 1), c.fail, at, CHAR(el));
      }
      idx.resize(ps.size());
      for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
      if (!sorted) {
        std::stable_sort(idx.begin(), idx.end(), [&](std::size_t u, std::size_t v) { return ps[u] < ps[v]; });
      }
      for (std::size_t k : idx) out.join_span(ps[k], pe[k]);
      out.finish_element();
    }
    return out.get_results();
  }));
}
