#include "entry.h"

#include <cstdarg>
#include <cstdio>

namespace chronoset {

Scope* Scope::current_ = nullptr;
std::size_t work_since_poll = 0;

void stop(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  const int len = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string msg(len > 0 ? static_cast<std::size_t>(len) : 0, '\0');
  if (len > 0) std::vsnprintf(&msg[0], msg.size() + 1, fmt, again);
  va_end(again);
  throw Error(std::move(msg));
}

void poll_now() {
  work_since_poll = 0;
  R_CheckUserInterrupt();
}

namespace detail {

SEXP unwind_token() {
  static SEXP token = nullptr;
  if (token == nullptr) {
    SEXP t = R_MakeUnwindCont();
    R_PreserveObject(t);
    token = t;
  }
  return token;
}

void throw_long_jump(SEXP token) {
  // Rcpp's wrapper releases the token before it resumes the jump.
  R_PreserveObject(token);
  throw Rcpp::LongjumpException(token);
}

void jump_back(void* target, Rboolean jump) {
  if (jump) std::longjmp(static_cast<UnwindTarget*>(target)->jmpbuf, 1);
}

}  // namespace detail

}  // namespace chronoset
