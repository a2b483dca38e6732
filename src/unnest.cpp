/*
 * Turns span-set columns, a single span-set record or interval vectors into one long data frame.
 * Each exported routine wraps its input in a view inside a guard, and a shared dispatcher turns
 * the runtime options into template arguments for the loop that fills the columns.
 */
#include "unnest.h"

#include "buffer.h"

namespace chronoset {

// Must not return, so it relies on `stop` leaving by a throw or jump. The first count refused is
// INT_MAX + 1, or 2147483648.
void stop_too_many_rows(long long rows) {
  stop("The result would have %lld rows, more than a data frame can hold.", rows);
}

SEXP make_unnest_frame(SEXP key, SEXP start, SEXP end, SEXP size, R_xlen_t rows) {
  static const char* const names[] = {"key", "start", "end", "size"};
  const SEXP columns[] = {key, start, end, size};
  // A count of 3 cuts off the last entry of both arrays, so they must keep the same order with
  // `size` at the end.
  return make_data_frame(names, columns, size != R_NilValue ? 4 : 3, rows);
}

}  // namespace chronoset

using namespace chronoset;

namespace {

// The size column and the dropping of empty elements are fixed for the whole
// call, so each combination is its own loop.
template <class View>
SEXP unnest_dispatch(const View& view, const StringArg& tzone, const StringArg& on_empty,
                           bool with_size) {
  // Any value that does not equal "drop" keeps an empty set as one row with NA bounds and size 0.
  // Elements read as ScalarView get one row each either way.
  const bool drop = on_empty.equals("drop");
  if (with_size) {
    return drop ? spanset_unnest_impl<true, true>(view, tzone)
                : spanset_unnest_impl<true, false>(view, tzone);
  }
  return drop ? spanset_unnest_impl<false, true>(view, tzone)
              : spanset_unnest_impl<false, false>(view, tzone);
}

}  // namespace

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_unnest_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends,
                              chronoset::StringArg tzone, chronoset::StringArg on_empty,
                              chronoset::Flag with_size) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return unnest_dispatch(SpansetVectorView(size, starts, ends), tzone, on_empty, with_size);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_unnest_rec_cpp(chronoset::SpansetArg x,
                              chronoset::StringArg tzone, chronoset::StringArg on_empty,
                              chronoset::Flag with_size) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    // The view is built inside the guard because its constructor can stop on a malformed record
    // and protects coerced fields for the rest of the call.
    return unnest_dispatch(SpansetVectorView(x), tzone, on_empty, with_size);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_unnest_cpp(chronoset::Doubles start, chronoset::Doubles span,
                            chronoset::StringArg tzone, chronoset::StringArg on_empty,
                            chronoset::Flag with_size) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return unnest_dispatch(IntvlVectorView(start, span), tzone, on_empty, with_size);
  }));
}
