#include "views.h"

#include "chronoset_types.h"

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

Flag::Flag(SEXP x) : value_(false) {
  const R_xlen_t n = Rf_xlength(x);
  if (n != 1) throw Rcpp::not_compatible("Expecting a single value: [extent=%i].", static_cast<long long>(n));
  // What R's coercion to logical gives, read with the element accessors.
  switch (TYPEOF(x)) {
    case LGLSXP:
      value_ = LOGICAL_ELT(x, 0) != 0;
      break;
    case INTSXP:
      value_ = INTEGER_ELT(x, 0) != 0;
      break;
    case REALSXP: {
      const double v = REAL_ELT(x, 0);
      value_ = std::isnan(v) || v != 0;
      break;
    }
    case CPLXSXP: {
      const Rcomplex v = COMPLEX_ELT(x, 0);
      value_ = std::isnan(v.r) || std::isnan(v.i) || v.r != 0 || v.i != 0;
      break;
    }
    case RAWSXP:
      value_ = RAW_ELT(x, 0) != 0;
      break;
    default:
      throw Rcpp::not_compatible("Not compatible with requested type: [type=%s; target=%s].",
                                 Rf_type2char(TYPEOF(x)), Rf_type2char(LGLSXP));
  }
}

namespace {

template <int RTYPE, class T>
const T* read_numeric(SEXP x, std::vector<T>& copy) {
  if (!ALTREP(x)) return static_cast<const T*>(DATAPTR_RO(x));
  const void* p = DATAPTR_OR_NULL(x);
  if (p != nullptr) return static_cast<const T*>(p);
  const R_xlen_t n = XLENGTH(x);
  copy.resize(static_cast<std::size_t>(n));
  if (RTYPE == REALSXP) {
    REAL_GET_REGION(x, 0, n, reinterpret_cast<double*>(copy.data()));
  } else {
    INTEGER_GET_REGION(x, 0, n, reinterpret_cast<int*>(copy.data()));
  }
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
  n_ = XLENGTH(v);
  const void* p = ALTREP(v) ? DATAPTR_OR_NULL(v) : DATAPTR_RO(v);
  if (p != nullptr) {
    data_ = static_cast<const value_type*>(p);
    return;
  }
  copy_ = std::make_shared<std::vector<value_type>>(static_cast<std::size_t>(n_));
  value_type* dst = copy_->data();
  // A foreign ALTREP class may run R code to hand out its values.
  Rcpp::unwindProtect([&] {
    if (RTYPE == REALSXP) {
      REAL_GET_REGION(v, 0, n_, reinterpret_cast<double*>(dst));
    } else {
      INTEGER_GET_REGION(v, 0, n_, reinterpret_cast<int*>(dst));
    }
    return R_NilValue;
  });
  data_ = dst;
}

template class NumericArg<REALSXP>;
template class NumericArg<INTSXP>;

}  // namespace chronoset

namespace chronoset {

const double* altrep_doubles(SEXP v) { return read_doubles(v, scratch<double>()); }

}  // namespace chronoset
