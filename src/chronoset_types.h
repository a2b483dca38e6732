// Argument types shared with the generated call wrappers.
#ifndef CHRONOSET_TYPES_H
#define CHRONOSET_TYPES_H

#include <Rcpp.h>
#include <cstring>
#include <string>

namespace chronoset {

// A string argument: the first element of a character vector, bytes and
// encoding kept as received. Unlike Rcpp::String it refuses a zero-length
// vector instead of reading the element it lacks.
class StringArg {
 public:
  explicit StringArg(SEXP x) {
    if (TYPEOF(x) != STRSXP || Rf_xlength(x) < 1) {
      throw Rcpp::not_compatible("Expecting a single string value: [type=%s; extent=%i].",
                                 Rf_type2char(TYPEOF(x)), Rf_length(x));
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

}  // namespace chronoset

#endif
