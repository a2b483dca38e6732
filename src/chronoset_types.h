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

// A span-set operand as one argument, read by SpansetVectorView inside the
// routine's guarded body, where its parts can be checked and named: the
// span-set class's record (fields "size", "start", "end", "starts", "ends",
// an element of at most one span kept in `start` and `end`, with NULL in
// both lists) or the three-part record ("size", "starts", "ends").
struct SpansetArg {
  SEXP sexp;
  explicit SpansetArg(SEXP x) : sexp(x) {}
};

// A string argument: the first element of a character vector, bytes and
// encoding kept as received. Unlike Rcpp::String it refuses a zero-length
// vector instead of reading the element it lacks.
class StringArg {
 public:
  explicit StringArg(SEXP x);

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

// A list argument: a list as it is, anything else through R's as.list().
// Rcpp's own conversion calls as.list with the value spliced into the call,
// so a symbol or a call passed as the argument is evaluated (a call passed as
// `starts` would run); here the value is quoted, and a failure of as.list, or
// a method of it that returns no list, is refused with Rcpp's documented
// message instead of as.list's own.
class ListArg : public Rcpp::List {
 public:
  explicit ListArg(SEXP x) : Rcpp::List(as_list(x)) {}

 private:
  static SEXP as_list(SEXP x);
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

// Runs f() -> SEXP under R's unwind protection when x is an ALTREP vector,
// whose methods may run R code that jumps: the jump then unwinds our frames as
// a C++ exception instead of leaving the arguments converted so far preserved
// for good. Ordinary vectors are read directly, at no cost.
template <class F>
inline void read_foreign(SEXP x, F&& f) {
  if (!ALTREP(x)) {
    f();
    return;
  }
  Rcpp::unwindProtect([&]() -> SEXP {
    f();
    return R_NilValue;
  });
}

// "cannot allocate ...", as R words it, for a native copy of `bytes`.
[[noreturn]] void stop_native_alloc(double bytes);

// The values of a double or integer vector without writing to it; the copy,
// needed only for an ALTREP vector that has no data pointer, goes to `copy`.
const double* read_doubles(SEXP x, std::vector<double>& copy);
const int* read_ints(SEXP x, std::vector<int>& copy);

}  // namespace chronoset

#endif
