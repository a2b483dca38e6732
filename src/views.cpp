#include "views.h"

#include "chronoset_types.h"

#include <cstring>

namespace chronoset {

SetView SetView::na_view() {
  static const double na_sentinel = NA_REAL;
  return SetView{NA_INTEGER, &na_sentinel, &na_sentinel, true};
}

static const char* plural(long long k) { return k == 1 ? "" : "s"; }

void stop_list_length(const char* list_name, R_xlen_t list_len, const char* size_name,
                         R_xlen_t n) {
  stop("`%s` has %lld element%s but `%s` has %lld.", list_name, (long long)list_len,
             plural(list_len), size_name, (long long)n);
}

void stop_negative_size(const char* size_name, R_xlen_t i, int k) {
  stop("`%s[%lld]` is %d, but a size must be NA or at least 0.", size_name,
             (long long)i + 1, k);
}

void stop_bad_part(const char* list_name, const char* size_name, R_xlen_t i, SEXP part, int k) {
  if (TYPEOF(part) != REALSXP) {
    stop("`%s[[%lld]]` must be a double vector, not of type %s.", list_name,
               (long long)i + 1, Rf_type2char(TYPEOF(part)));
  }
  stop("`%s[[%lld]]` has %lld value%s but `%s[%lld]` is %d.", list_name, (long long)i + 1,
             (long long)XLENGTH(part), plural(XLENGTH(part)), size_name, (long long)i + 1, k);
}

void stop_second_too_short(const char* second_name, R_xlen_t len2, const char* first_name,
                           R_xlen_t n) {
  stop("`%s` has %lld value%s but `%s` has %lld.", second_name, (long long)len2,
             plural(len2), first_name, (long long)n);
}

void stop_lengths_differ(const char* x_name, R_xlen_t nx, const char* y_name, R_xlen_t ny) {
  stop("`%s` has %lld element%s and `%s` has %lld; lengths must be equal unless one is 0 or 1.",
             x_name, (long long)nx, plural(nx), y_name, (long long)ny);
}

}  // namespace chronoset

// ---- argument conversion -------------------------------------------------------

namespace chronoset {

void stop_native_alloc(double bytes) {
  const double gb = bytes / (1024.0 * 1024.0 * 1024.0);
  if (gb >= 0.1) stop("cannot allocate a native copy of size %.1f Gb", gb);
  stop("cannot allocate a native copy of size %.0f Kb", bytes / 1024.0);
}

StringArg::StringArg(SEXP x) : charsxp_(NA_STRING) {
  R_xlen_t n = 0;
  // Rf_xlength: Rf_length raises an R error on a long vector.
  read_foreign(x, [&] {
    n = Rf_xlength(x);
    if (TYPEOF(x) == STRSXP && n >= 1) charsxp_ = STRING_ELT(x, 0);  // kept alive by x
  });
  if (TYPEOF(x) != STRSXP || n < 1) {
    throw Rcpp::not_compatible("Expecting a single string value: [type=%s; extent=%i].",
                               Rf_type2char(TYPEOF(x)), static_cast<long long>(n));
  }
}

Flag::Flag(SEXP x) : value_(false) {
  // The length is checked before the type, as Rcpp's conversion of a bool
  // does: NULL, or a string of length 2, is refused for its length.
  R_xlen_t n = 0;
  read_foreign(x, [&] { n = Rf_xlength(x); });
  if (n != 1) throw Rcpp::not_compatible("Expecting a single value: [extent=%i].", static_cast<long long>(n));
  const int type = TYPEOF(x);
  if (type != LGLSXP && type != INTSXP && type != REALSXP && type != CPLXSXP && type != RAWSXP) {
    throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=%s].",
                               Rf_type2char(type), Rf_type2char(LGLSXP));
  }
  bool value = false;
  // What R's coercion to logical gives, read with the element accessors.
  read_foreign(x, [&] {
    switch (type) {
      case LGLSXP:
        value = LOGICAL_ELT(x, 0) != 0;
        break;
      case INTSXP:
        value = INTEGER_ELT(x, 0) != 0;
        break;
      case REALSXP: {
        const double v = REAL_ELT(x, 0);
        value = std::isnan(v) || v != 0;
        break;
      }
      case CPLXSXP: {
        const Rcomplex v = COMPLEX_ELT(x, 0);
        value = std::isnan(v.r) || std::isnan(v.i) || v.r != 0 || v.i != 0;
        break;
      }
      default:
        value = RAW_ELT(x, 0) != 0;
    }
  });
  value_ = value;
}

namespace {

struct AsList {
  SEXP x;
  SEXP result;
  bool failed;
};

SEXP as_list_body(void* data) {
  AsList* d = static_cast<AsList*>(data);
  SEXP quoted = PROTECT(Rf_lang2(Rf_install("quote"), d->x));
  SEXP call = PROTECT(Rf_lang2(Rf_install("as.list"), quoted));
  d->result = Rf_eval(call, R_GlobalEnv);
  UNPROTECT(2);
  return d->result;
}

SEXP as_list_failed(SEXP, void* data) {
  static_cast<AsList*>(data)->failed = true;
  return R_NilValue;
}

}  // namespace

SEXP ListArg::as_list(SEXP x) {
  if (TYPEOF(x) == VECSXP) return x;
  AsList d{x, R_NilValue, false};
  // An interrupt while as.list runs is not an error: it jumps, and comes back
  // here as an exception that the wrapper hands on to R.
  SEXP res = Rcpp::unwindProtect([&] { return R_tryCatchError(&as_list_body, &d, &as_list_failed, &d); });
  if (d.failed || TYPEOF(res) != VECSXP) {
    throw Rcpp::not_compatible("Could not convert using R function: %s.", "as.list");
  }
  return res;
}

namespace {

// Room for n values, or R's kind of message rather than a bare std::bad_alloc.
template <class T>
void resize_or_stop(std::vector<T>& v, R_xlen_t n) {
  try {
    v.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    stop_native_alloc(static_cast<double>(n) * sizeof(T));
  }
}

template <int RTYPE, class T>
void get_region(SEXP x, R_xlen_t n, T* dst) {
  if (RTYPE == REALSXP) {
    REAL_GET_REGION(x, 0, n, reinterpret_cast<double*>(dst));
  } else {
    INTEGER_GET_REGION(x, 0, n, reinterpret_cast<int*>(dst));
  }
}

// Used inside guarded bodies, where a jump out of an ALTREP method is
// already caught.
template <int RTYPE, class T>
const T* read_numeric(SEXP x, std::vector<T>& copy) {
  if (!ALTREP(x)) return static_cast<const T*>(DATAPTR_RO(x));
  const void* p = DATAPTR_OR_NULL(x);
  if (p != nullptr) return static_cast<const T*>(p);
  const R_xlen_t n = XLENGTH(x);
  resize_or_stop(copy, n);
  get_region<RTYPE>(x, n, copy.data());
  return copy.data();
}

}  // namespace

const double* read_doubles(SEXP x, std::vector<double>& copy) { return read_numeric<REALSXP>(x, copy); }
const int* read_ints(SEXP x, std::vector<int>& copy) { return read_numeric<INTSXP>(x, copy); }

template <int RTYPE>
NumericArg<RTYPE>::NumericArg(SEXP x) : holder_(x), data_(nullptr), n_(0) {
  const int type = TYPEOF(x);
  if (type != RTYPE) {
    if (type != LGLSXP && type != INTSXP && type != REALSXP && type != CPLXSXP && type != RAWSXP) {
      throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=%s].",
                                 Rf_type2char(type), Rf_type2char(RTYPE));
    }
    // Coercion allocates, so an R error in it must come back as an exception.
    holder_ = Rcpp::unwindProtect([&] { return Rf_coerceVector(x, RTYPE); });
  }
  SEXP v = holder_;
  // Argument conversion runs before the routine's guard, so every call into a
  // foreign ALTREP class is made under unwind protection here.
  const void* p = nullptr;
  read_foreign(v, [&] {
    n_ = XLENGTH(v);
    p = ALTREP(v) ? DATAPTR_OR_NULL(v) : DATAPTR_RO(v);
  });
  if (p != nullptr) {
    data_ = static_cast<const value_type*>(p);
    return;
  }
  copy_ = std::make_shared<std::vector<value_type>>();
  resize_or_stop(*copy_, n_);
  value_type* dst = copy_->data();
  const R_xlen_t n = n_;
  read_foreign(v, [&] { get_region<RTYPE>(v, n, dst); });
  data_ = dst;
}

template class NumericArg<REALSXP>;
template class NumericArg<INTSXP>;

}  // namespace chronoset

namespace chronoset {

// A join reads the same element once for every candidate pair it is in, so an
// element without a data pointer is copied once per call and the copy reused.
const double* altrep_doubles(SEXP v) {
  const void* p = DATAPTR_OR_NULL(v);
  if (p != nullptr) return static_cast<const double*>(p);
  auto& copies = Scope::current().altrep_copies();
  const auto found = copies.find(v);
  if (found != copies.end()) return found->second.data();
  // Owned by the scope before R is asked for the values: a jump out of the
  // ALTREP class's method then leaves nothing behind.
  std::vector<double>& kept = copies[v];
  return read_doubles(v, kept);
}

}  // namespace chronoset

// ---- a span-set record passed as one argument ------------------------------------

namespace chronoset {

namespace {

bool has_names(SEXP x, const char* const* want, int k) {
  SEXP nms = Rf_getAttrib(x, R_NamesSymbol);
  if (TYPEOF(nms) != STRSXP || XLENGTH(nms) != k) return false;
  for (int j = 0; j < k; ++j) {
    if (std::strcmp(CHAR(STRING_ELT(nms, j)), want[j]) != 0) return false;
  }
  return true;
}

// A numeric field read as the type the loops expect: in place when it is of
// that type, else coerced (as the routines' own argument conversion would)
// into an object protected for the rest of the call.
template <int RTYPE, class T>
const T* numeric_field(SEXP v, const char* name) {
  const int type = TYPEOF(v);
  if (type != LGLSXP && type != INTSXP && type != REALSXP) {
    stop("`%s` must be %s vector, not of type %s.", name, RTYPE == INTSXP ? "an integer" : "a double",
         Rf_type2char(type));
  }
  if (type != RTYPE) v = protect(Rf_coerceVector(v, RTYPE));
  return read_numeric<RTYPE>(v, scratch<T>());
}

SEXP list_field(SEXP v, const char* name) {
  if (TYPEOF(v) != VECSXP) stop("`%s` must be a list, not of type %s.", name, Rf_type2char(TYPEOF(v)));
  return v;
}

}  // namespace

SpansetVectorView::SpansetVectorView(const SpansetArg& rec, SpansetNames nm)
    : starts(nullptr), ends(nullptr), sizes(nullptr), start1(nullptr), end1(nullptr), n(0), names(nm) {
  static const char* const compact_fields[] = {"size", "start", "end", "starts", "ends"};
  static const char* const record_fields[] = {"size", "starts", "ends"};
  SEXP x = rec.sexp;
  const bool is_list = TYPEOF(x) == VECSXP;
  const bool compact = is_list && has_names(x, compact_fields, 5);
  if (!compact && !(is_list && has_names(x, record_fields, 3))) {
    stop("`%s` must be a span-set record: a list of the fields size, start, end, starts and ends, "
         "or of size, starts and ends.", nm.record);
  }
  SEXP size = VECTOR_ELT(x, 0);
  sizes = numeric_field<INTSXP, int>(size, nm.size);
  n = XLENGTH(size);
  SEXP s = list_field(VECTOR_ELT(x, compact ? 3 : 1), nm.starts);
  SEXP e = list_field(VECTOR_ELT(x, compact ? 4 : 2), nm.ends);
  check_list_length(s, names.starts, n, names.size);
  check_list_length(e, names.ends, n, names.size);
  starts = list_items(s);
  ends = list_items(e);
  if (compact) {
    SEXP s1 = VECTOR_ELT(x, 1), e1 = VECTOR_ELT(x, 2);
    start1 = numeric_field<REALSXP, double>(s1, nm.start);
    end1 = numeric_field<REALSXP, double>(e1, nm.end);
    if (XLENGTH(s1) != n) stop_list_length(names.start, XLENGTH(s1), names.size, n);
    if (XLENGTH(e1) != n) stop_list_length(names.end, XLENGTH(e1), names.size, n);
  }
}

// Which field is at fault follows from the start alone: for a one-span
// element the missing one, for any other the one that is set.
void stop_flat_disagrees(const SpansetNames& nm, R_xlen_t i, int k, const double* start,
                         const SEXP* starts, const SEXP* ends) {
  const long long at = static_cast<long long>(i) + 1;
  if (k <= 1 && (starts[i] != R_NilValue || ends[i] != R_NilValue)) {
    const char* list = starts[i] != R_NilValue ? nm.starts : nm.ends;
    stop("`%s[[%lld]]` must be NULL, since `%s[%lld]` is %d: such an element is kept in `%s` and `%s`.",
         list, at, nm.size, at, k, nm.start, nm.end);
  }
  if (k == 1) {
    const char* flat = std::isnan(start[i]) ? nm.start : nm.end;
    stop("`%s[%lld]` is NA, but `%s[%lld]` is 1.", flat, at, nm.size, at);
  }
  const char* flat = std::isnan(start[i]) ? nm.end : nm.start;
  stop("`%s[%lld]` must be NA, since `%s[%lld]` is %d.", flat, at, nm.size, at, k);
}

}  // namespace chronoset
