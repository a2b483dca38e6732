// Argument types shared with the generated call wrappers.
#ifndef CHRONOSET_TYPES_H
#define CHRONOSET_TYPES_H

#include <Rcpp.h>
#include <cstring>
#include <string>
#include <memory>
#include <type_traits>
#include <vector>

namespace chronoset {

// A string argument: the first element of a character vector, bytes and
// encoding kept as received. Unlike Rcpp::String it refuses a zero-length
// vector instead of reading the element it lacks.
class StringArg {
 public:
  explicit StringArg(SEXP x) {
    if (TYPEOF(x) != STRSXP || Rf_xlength(x) < 1) {
      // Rf_xlength: Rf_length raises an R error on a long vector.
      throw Rcpp::not_compatible("Expecting a single string value: [type=%s; extent=%i].",
                                 Rf_type2char(TYPEOF(x)), static_cast<long long>(Rf_xlength(x)));
    }
    charsxp_ = STRING_ELT(x, 0);  // kept alive by the argument vector
  }

  SEXP charsxp() const { return charsxp_; }
  bool is_na() const { return charsxp_ == NA_STRING; }
  // Exact byte equality; NA equals nothing.
  bool equals(const char* s) const { return !is_na() && std::strcmp(CHAR(charsxp_), s) == 0; }
  std::string bytes() const { return std::string(CHAR(charsxp_), LENGTH(charsxp_)); }

 private:
  SEXP charsxp_;
};

// A logical flag: a vector of length one, true unless it is 0 (so NA reads as
// true), converted without allocating and without Rf_length, which fails on
// a long vector.
class Flag {
 public:
  explicit Flag(SEXP x);
  operator bool() const { return value_; }

 private:
  bool value_;
};

// A numeric argument read in place and never written: double (REALSXP) or
// integer (INTSXP). Logical, integer, double, complex and raw vectors are
// coerced to the target type as R coerces; other types are refused with
// Rcpp's message. Writable access would make R expand a compact sequence
// inside the caller's object, or drop a wrapper's sortedness, so an ALTREP
// vector without a data pointer is copied out here instead.
template <int RTYPE>
class NumericArg {
 public:
  using value_type = typename std::conditional<RTYPE == REALSXP, double, int>::type;

  explicit NumericArg(SEXP x);

  SEXP sexp() const { return holder_; }
  R_xlen_t size() const { return n_; }
  const value_type* data() const { return data_; }

 private:
  Rcpp::RObject holder_;
  // Shared so that the copies Rcpp's argument conversion makes stay cheap.
  std::shared_ptr<std::vector<value_type>> copy_;
  const value_type* data_;
  R_xlen_t n_;
};

using Doubles = NumericArg<REALSXP>;
using Integers = NumericArg<INTSXP>;

// The values of a double or integer vector without writing to it; the copy,
// needed only for an ALTREP vector that has no data pointer, goes to `copy`.
const double* read_doubles(SEXP x, std::vector<double>& copy);
const int* read_ints(SEXP x, std::vector<int>& copy);

}  // namespace chronoset

#endif
