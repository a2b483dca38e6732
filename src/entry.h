// How every routine is entered: its work runs under R's unwind protection, so
// that an R long jump out of it (an allocation failure, an interrupt acted on
// during a collection, a time limit, any R error) comes back as a C++
// exception in our own frame and continues as that same R jump once our
// resources are released.
//
// A jump skips the frames of the body it leaves, so a body must not hold
// anything only a destructor would free:
//  - R objects it allocates go on R's protect stack (`protect()`), which R
//    itself unwinds on a jump and `guarded()` pops when the body returns;
//  - native memory comes from the call's `Scope` (`scratch<T>()`), which
//    lives outside the jump's reach and frees everything when the call ends.
// Errors of our own are thrown as `chronoset::Error`, which costs far less
// to raise than an Rcpp exception (no stack trace is recorded).
#ifndef CHRONOSET_ENTRY_H
#define CHRONOSET_ENTRY_H

#include <Rcpp.h>

#include <csetjmp>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace chronoset {

// ---- errors ----------------------------------------------------------------

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// printf-style, as Rcpp::stop; the message may be of any length.
[[noreturn]] void stop(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// ---- native memory owned by the call -----------------------------------------

class Scope {
 public:
  Scope() : outer_(current_) { current_ = this; }
  ~Scope() { current_ = outer_; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // The innermost call's scope. Only valid inside a guarded body.
  static Scope& current() { return *current_; }

  // Whether the span-set results of this call are written in the class's
  // compact layout (one-span elements flat) or as the three-part record the
  // routine table promises. Fixed by the entry point before the body runs.
  bool compact() const { return compact_; }
  void set_compact(bool on) { compact_ = on; }

  // Copies of ALTREP vectors that have no data pointer, by vector, so that
  // each is copied at most once per call however often it is read.
  std::unordered_map<SEXP, std::vector<double>>& altrep_copies() {
    if (altrep_copies_ == nullptr) altrep_copies_ = &make<std::unordered_map<SEXP, std::vector<double>>>();
    return *altrep_copies_;
  }

  // A native object that lives until the call ends, however it ends. Its
  // construction must not allocate R memory.
  template <class T, class... Args>
  T& make(Args&&... args) {
    // Room first, so that registering the new object cannot throw.
    if (owned_.size() == owned_.capacity()) owned_.reserve(2 * owned_.size() + 8);
    Box<T>* box = new Box<T>(std::forward<Args>(args)...);
    owned_.emplace_back(box);
    return box->value;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Box : Base {
    template <class... Args>
    explicit Box(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };

  static Scope* current_;
  Scope* outer_;
  bool compact_ = false;
  std::unordered_map<SEXP, std::vector<double>>* altrep_copies_ = nullptr;
  std::vector<std::unique_ptr<Base>> owned_;
};

template <class T>
std::vector<T>& scratch() {
  return Scope::current().make<std::vector<T>>();
}

// Protects x until the guarded body returns (or R unwinds past it).
inline SEXP protect(SEXP x) {
  PROTECT(x);
  return x;
}

// ---- interrupts, by work done ------------------------------------------------

// Work since the last poll, in units of about one span read or written. A
// poll every 2^15 units keeps the reaction to an interrupt well under 100 ms
// however the work is spread over elements, at a cost too small to measure.
extern std::size_t work_since_poll;
constexpr std::size_t kPollWork = std::size_t(1) << 15;

// R's own check: an interrupt or a time limit jumps, which the guard turns
// into the same interrupt or error for the caller.
void poll_now();

inline void add_work(std::size_t units) {
  work_since_poll += units;
  if (work_since_poll >= kPollWork) poll_now();
}

// ---- the guard -------------------------------------------------------------------

namespace detail {

struct UnwindTarget {
  std::jmp_buf jmpbuf;
};

// The token that carries a jump through R_UnwindProtect. One is kept and
// reused while calls end normally, so entering a routine allocates nothing;
// a call that jumps hands its token over with the jump, and the next call
// makes a fresh one. R code can run while a jump is on its way out (and call
// us again, and jump again), so a token in flight must never be shared.
SEXP unwind_token();
[[noreturn]] void throw_long_jump(SEXP token);
// What a C++ exception becomes at the boundary: an std::bad_alloc gets R's
// kind of message instead of its bare name.
std::exception_ptr boundary_error();
void jump_back(void* target, Rboolean jump);

template <class Body>
struct Trampoline {
  Body* body;
  std::exception_ptr error;

  // C++ exceptions must not cross R's C frames, so they are caught here and
  // rethrown once R_UnwindProtect has returned.
  static SEXP run(void* p) {
    Trampoline* self = static_cast<Trampoline*>(p);
    PROTECT_INDEX base;
    R_ProtectWithIndex(R_NilValue, &base);
    poll_now();  // an interrupt already pending stops the call before any work
    SEXP res = R_NilValue;
    try {
      res = (*self->body)();
    } catch (...) {
      self->error = boundary_error();
      res = R_NilValue;
    }
    PROTECT_INDEX top;
    R_ProtectWithIndex(res, &top);
    UNPROTECT(top - base + 1);  // everything the body protected, and res
    return res;                 // R_UnwindProtect keeps it from here
  }
};

}  // namespace detail

// Runs body() -> SEXP as described at the top. The result is unprotected
// when this returns: wrap it (in an Rcpp vector) before allocating anything.
// Span sets come back as three-part records, or with `compact` in the layout
// of the span-set class (see SpansetBuffer).
template <class Body>
SEXP guarded(Body&& body, bool compact = false) {
  using B = typename std::remove_reference<Body>::type;
  // Protected by us too: a nested call may hand the kept token over with its
  // jump while this call still uses it.
  SEXP token = PROTECT(detail::unwind_token());
  Scope scope;
  scope.set_compact(compact);
  detail::Trampoline<B> tramp{&body, nullptr};
  detail::UnwindTarget target;
  if (setjmp(target.jmpbuf)) {
    UNPROTECT(1);
    detail::throw_long_jump(token);
  }
  SEXP res = R_UnwindProtect(&detail::Trampoline<B>::run, &tramp, &detail::jump_back, &target, token);
  SETCAR(token, R_NilValue);  // the token would otherwise keep the result alive
  UNPROTECT(1);
  if (tramp.error) std::rethrow_exception(tramp.error);
  return res;
}

// The entry of a routine that serves the span-set class: results in its
// compact layout.
template <class Body>
SEXP guarded_compact(Body&& body) {
  return guarded(std::forward<Body>(body), true);
}

}  // namespace chronoset

#endif
