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

namespace {
SEXP kept_token = nullptr;  // preserved while kept
}  // namespace

SEXP unwind_token() {
  if (kept_token == nullptr) {
    SEXP t = R_MakeUnwindCont();
    R_PreserveObject(t);
    kept_token = t;
  }
  return kept_token;
}

void throw_long_jump(SEXP token) {
  // Rcpp's wrapper releases the token before it resumes the jump: the kept
  // token's own preservation goes with it, any other token needs one.
  if (token == kept_token) {
    kept_token = nullptr;
  } else {
    R_PreserveObject(token);
  }
  throw Rcpp::LongjumpException(token);
}

std::exception_ptr boundary_error() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return std::make_exception_ptr(
        Error("cannot allocate the native memory this call needs (std::bad_alloc)"));
  } catch (...) {
    return std::current_exception();
  }
}

void jump_back(void* target, Rboolean jump) {
  if (jump) std::longjmp(static_cast<UnwindTarget*>(target)->jmpbuf, 1);
}

}  // namespace detail

}  // namespace chronoset
