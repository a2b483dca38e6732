/*
 * Gives R one entry point for each pairing of operand kinds under the within and overlaps tests.
 * Each wraps its arguments in vector views and hands them with the bounds string to relate, which
 * settles closed or open once, recycles the operands to a common length and fills a logical
 * vector. Span sets arrive either as separate size, starts and ends arguments, run through
 * guarded, or as a single SpansetArg, run through guarded_compact. No state is kept between calls.
 * Rcpp generates the R wrappers from the export attributes, so changing a signature means running
 * compileAttributes again.
 */
#include "relations.h"

using namespace chronoset;

// ---- within ----------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_within_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                               chronoset::ListArg x_ends, chronoset::Integers y_size,
                                               chronoset::ListArg y_starts, chronoset::ListArg y_ends,
                                               chronoset::StringArg bounds) {
  // The views are built inside the lambda rather than before it, so their constructors run under
  // guarded along with the element loop. Keep that when adding an entry point.
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // With x = {[1,2], [5,6]} and y = {[0,3], [4,8]}, the scan matches [1,2] to [0,3], moves on
    // because 5 > 3, then matches [5,6] to [4,8] and answers TRUE. An element without spans on
    // either side gives FALSE, so an empty x is not within anything, not even another empty set.
    return relate<Within>(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                          SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_within_rec_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y,
                                               chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    // Only the way the views are built differs from the three-argument form; the same Within test
    // decides. A missing element on either side gives NA, and that is checked before the test
    // runs, so NA wins over the FALSE that an empty partner would give.
    return relate<Within>(SpansetVectorView(x, kSpansetX),
                          SpansetVectorView(y, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_intvl_within_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                             chronoset::ListArg x_ends, chronoset::Doubles y_start,
                                             chronoset::Doubles y_span,
                                             chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // The one interval has to hold every span of x. For x = {[1,2], [5,6]} against [0,4], the
    // first span fits, but 5 lies past the end at 4 and there is no further y span to try, so the
    // answer is FALSE.
    return relate<Within>(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                          IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_intvl_within_rec_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                             chronoset::Doubles y_span,
                                             chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    return relate<Within>(SpansetVectorView(x, kSpansetX),
                          IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector intvl_spanset_within_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                             chronoset::Integers y_size, chronoset::ListArg y_starts,
                                             chronoset::ListArg y_ends, chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // Operand order matters for within, so this is not the mirror of the spanset-interval form.
    // The interval must fit in a single span of y: [1,4] against {[0,2], [3,5]} is FALSE, since it
    // is tried against [0,2] and ends after 2.
    return relate<Within>(IntvlVectorView(x_start, x_span, kIntvlX),
                          SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector intvl_spanset_within_rec_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                             chronoset::SpansetArg y, chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    return relate<Within>(IntvlVectorView(x_start, x_span, kIntvlX),
                          SpansetVectorView(y, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector intvl_intvl_within_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                           chronoset::Doubles y_start, chronoset::Doubles y_span,
                                           chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // Equal intervals that last are within each other under both bounds, because open bounds
    // tighten the test for instants alone: [0,5] in [0,5] stays TRUE, while [5,5] in [0,5] is TRUE
    // when closed and FALSE when open.
    return relate<Within>(IntvlVectorView(x_start, x_span, kIntvlX),
                          IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector point_spanset_within_cpp(chronoset::Doubles x, chronoset::Integers y_size,
                                             chronoset::ListArg y_starts, chronoset::ListArg y_ends,
                                             chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // A point is tested as an instant, so bounds decide the edges. Against {[0,2], [4,6]}, 4 is
    // within when closed but not when open, 5 is within either way, and 3 falls in the gap and
    // never is.
    return relate<Within>(PointVectorView(x), SpansetVectorView(y_size, y_starts, y_ends, kSpansetY),
                          bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector point_spanset_within_rec_cpp(chronoset::Doubles x, chronoset::SpansetArg y,
                                             chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    return relate<Within>(PointVectorView(x), SpansetVectorView(y, kSpansetY),
                          bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector point_intvl_within_cpp(chronoset::Doubles x, chronoset::Doubles y_start,
                                           chronoset::Doubles y_span, chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // Closed is chosen by the exact string "[]"; any other value of bounds selects the open test
    // without an error from relate.
    return relate<Within>(PointVectorView(x), IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// ---- overlaps --------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_overlaps_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                                 chronoset::ListArg x_ends, chronoset::Integers y_size,
                                                 chronoset::ListArg y_starts, chronoset::ListArg y_ends,
                                                 chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // One shared stretch settles the answer. For x = {[0,1], [6,7]} and y = {[2,3], [5,8]}, the
    // scan drops [0,1], which ends first, then [2,3], and stops with TRUE at [6,7] against [5,8],
    // which share 6 to 7.
    return relate<Overlaps>(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_spanset_overlaps_rec_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y,
                                                 chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    return relate<Overlaps>(SpansetVectorView(x, kSpansetX),
                            SpansetVectorView(y, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_intvl_overlaps_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                               chronoset::ListArg x_ends, chronoset::Doubles y_start,
                                               chronoset::Doubles y_span,
                                               chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // Touching ends are where bounds matter here: [1,3] and [3,5] give a latest start and an
    // earliest end of 3, which overlaps when closed and not when open.
    return relate<Overlaps>(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector spanset_intvl_overlaps_rec_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                               chronoset::Doubles y_span,
                                               chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    return relate<Overlaps>(SpansetVectorView(x, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector intvl_spanset_overlaps_cpp(chronoset::Doubles x_start,
                                               chronoset::Doubles x_span, chronoset::Integers y_size,
                                               chronoset::ListArg y_starts, chronoset::ListArg y_ends,
                                               chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // Swapping the operands leaves overlaps unchanged, so this must agree with the
    // spanset-interval form, unlike the two within forms.
    return relate<Overlaps>(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector intvl_spanset_overlaps_rec_cpp(chronoset::Doubles x_start,
                                               chronoset::Doubles x_span, chronoset::SpansetArg y,
                                               chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded_compact([&]() -> SEXP {
    return relate<Overlaps>(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::LogicalVector intvl_intvl_overlaps_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                             chronoset::Doubles y_start, chronoset::Doubles y_span,
                                             chronoset::StringArg bounds) {
  return Rcpp::LogicalVector(guarded([&]() -> SEXP {
    // Open overlaps is not implied by open within: the instant [2,2] is within [0,5], yet does not
    // overlap it, because the shared part runs from 2 to 2 and has no length.
    return relate<Overlaps>(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}
