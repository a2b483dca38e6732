#include "setops.h"

#include "chronoset_types.h"

using namespace chronoset;

namespace {

// Bounds are settled before anything else, so one instantiation runs the
// whole call.
template <Form F, class X, class Y>
SEXP intersect_pairwise(const X& x, const Y& y, const StringArg& bounds) {
  // Closed bounds keep a meeting of zero length: [0, 5] and [5, 9] give the instant [5, 5].
  if (bounds.equals("[]")) return operate_pairwise(x, y, Intersect<true, F>{});
  // Any string other than "[]" lands here and means open bounds. A meeting then needs hi > lo, so
  // an instant operand never contributes: [3, 3] against [0, 9] has lo = hi = 3 and gives an empty
  // element.
  return operate_pairwise(x, y, Intersect<false, F>{});
}

// The rule chosen here matters only for elements with no spans. An element with one span inverts
// to empty under each rule, and an NA element stays NA because the loop handles it before the
// operation runs.
template <Form F>
SEXP invert_elements(const SpansetVectorView& view, const StringArg& on_hole) {
  if (on_hole.equals("hole")) return modify_elements(view, Invert<HoleRule::keep, F>{});
  if (on_hole.equals("inf")) return modify_elements(view, Invert<HoleRule::whole_line, F>{});
  // The fallback: any string besides "hole" and "inf" turns an empty element into NA.
  return modify_elements(view, Invert<HoleRule::missing, F>{});
}

}  // namespace

// ---- union ---------------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_union_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                     chronoset::ListArg x_ends, chronoset::Integers y_size,
                                     chronoset::ListArg y_starts, chronoset::ListArg y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // When one element is empty, the other is copied with its touching spans unjoined. When both
    // have spans, the merge joins whatever touches, also within one side: {[0, 1], [1, 2]} with
    // {[5, 6]} gives [0, 2] and [5, 6].
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Union<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_union_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                   chronoset::ListArg x_ends, chronoset::Doubles y_start,
                                   chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // An interval counts as exactly one span, so only the x element can be empty. If x also holds
    // one span, the pair skips the merge and is settled by comparing four ends.
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Union<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_union_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                   chronoset::Integers y_size, chronoset::ListArg y_starts,
                                   chronoset::ListArg y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // The merge takes spans from both sides by start, so the interval may land anywhere among
    // them: [0, 3] with {[-5, -4], [3, 8]} gives [-5, -4] and [0, 8].
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Union<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_union_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                 chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Each pair takes the single-span route, which writes its result in order of time whichever
    // operand comes first: [5, 6] with [1, 2] gives [1, 2] and [5, 6].
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Union<Form::stored>{});
  }));
}

// ---- intersection ----------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_union_rec_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                 chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Union<Form::stored>{});
  }));
}

// ---- intersection ----------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_intersect_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                         chronoset::ListArg x_ends, chronoset::Integers y_size,
                                         chronoset::ListArg y_starts, chronoset::ListArg y_ends,
                                         chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Stored form leaves a cut in x visible in the result: {[0, 2], [2, 5]} with {[1, 4]} gives
    // [1, 2] and [2, 4], not [1, 4].
    return intersect_pairwise<Form::stored>(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                              SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_intersect_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                       chronoset::ListArg x_ends, chronoset::Doubles y_start,
                                       chronoset::Doubles y_span, chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Clips each span of x to the interval and stops once the interval is used up: {[0, 2], [4,
    // 6], [8, 9]} with [1, 5] gives [1, 2] and [4, 5], and [8, 9] is never compared.
    return intersect_pairwise<Form::stored>(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                              IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_intersect_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                       chronoset::Integers y_size, chronoset::ListArg y_starts,
                                       chronoset::ListArg y_ends, chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Against one interval, a y element of 16 or more spans is searched rather than stepped
    // through: 16 / 8 = 2 exceeds 1, while 15 / 8 is 1 in integer division and does not.
    return intersect_pairwise<Form::stored>(IntvlVectorView(x_start, x_span, kIntvlX),
                              SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_intersect_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                     chronoset::Doubles y_start, chronoset::Doubles y_span,
                                     chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Two single spans meet in at most one span, from the later start to the earlier end, so there
    // is nothing to join and the stored result is already in normal form.
    return intersect_pairwise<Form::stored>(IntvlVectorView(x_start, x_span, kIntvlX),
                              IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// ---- set difference ----------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_intersect_rec_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                     chronoset::Doubles y_start, chronoset::Doubles y_span,
                                     chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return intersect_pairwise<Form::stored>(IntvlVectorView(x_start, x_span, kIntvlX),
                              IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// ---- set difference ----------------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_setdiff_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                       chronoset::ListArg x_ends, chronoset::Integers y_size,
                                       chronoset::ListArg y_starts, chronoset::ListArg y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // If both elements have spans and either has several, instants of x are dropped and an instant
    // of y cuts the span it falls in: {[0, 4], [6, 7]} minus {[2, 2]} gives [0, 2], [2, 4] and [6,
    // 7]. An empty y element returns x as stored, instants included.
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Setdiff<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_setdiff_cpp(chronoset::Integers x_size, chronoset::ListArg x_starts,
                                     chronoset::ListArg x_ends, chronoset::Doubles y_start,
                                     chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // The number of spans in x picks the rule for instants: {[3, 3]} minus [5, 9] keeps [3, 3],
    // but {[1, 1], [3, 3]} minus [5, 9] goes through the sweep and comes out empty.
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Setdiff<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_setdiff_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                     chronoset::Integers y_size, chronoset::ListArg y_starts,
                                     chronoset::ListArg y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // The ends of each removed span stay in the result, as spans are closed: [0, 10] minus {[2,
    // 3], [5, 6]} gives [0, 2], [3, 5] and [6, 10].
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Setdiff<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_setdiff_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                   chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Operand order matters, as y is taken out of x. [0, 10] minus [0, 4] gives [4, 10], and [0,
    // 10] minus the instant [4, 4] is unchanged, with no cut at 4.
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Setdiff<Form::stored>{});
  }));
}

// ---- complement, invert, sift ----------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_setdiff_rec_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                   chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Setdiff<Form::stored>{});
  }));
}

// ---- complement, invert, sift ----------------------------------------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_complement_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // An empty element becomes the whole line. Touching spans leave an instant between them: {[0,
    // 1], [1, 2]} gives [-Inf, 0], [1, 1] and [2, Inf].
    return modify_elements(SpansetVectorView(size, starts, ends, kSpanset), Complement<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_complement_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // [0, 5] gives [-Inf, 0] and [5, Inf]. An instant gives the whole line, since closed spans
    // cannot leave out one point, and [-Inf, Inf] gives an empty element.
    return modify_elements(IntvlVectorView(start, span, kIntvl), Complement<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_complement_rec_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return modify_elements(IntvlVectorView(start, span, kIntvl), Complement<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_invert_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends,
                              chronoset::StringArg on_hole) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Only gaps between spans are written, nothing before the first or after the last: {[0, 1],
    // [4, 5], [9, 10]} gives [1, 4] and [5, 9].
    return invert_elements<Form::stored>(SpansetVectorView(size, starts, ends, kSpanset), on_hole);
  }));
}

// An interval is never a hole, so `on_hole` has nothing to decide here.
// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_invert_cpp(chronoset::Doubles start, chronoset::Doubles span,
                            chronoset::StringArg on_hole) {
  return Rcpp::List(guarded([&]() -> SEXP {
    (void)on_hole;
    // The template needs some HoleRule, but the overload for single intervals ignores it: each
    // interval that is not NA gives an empty element.
    return modify_elements(IntvlVectorView(start, span, kIntvl), Invert<HoleRule::keep, Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_invert_rec_cpp(chronoset::Doubles start, chronoset::Doubles span,
                            chronoset::StringArg on_hole) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    (void)on_hole;
    return modify_elements(IntvlVectorView(start, span, kIntvl), Invert<HoleRule::keep, Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_sift_cpp(chronoset::Integers size, chronoset::ListArg starts, chronoset::ListArg ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // Spans around a dropped instant are not joined: {[0, 1], [1, 1], [1, 3]} gives [0, 1] and [1,
    // 3].
    return modify_elements(SpansetVectorView(size, starts, ends, kSpanset), Sift<Form::stored>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_sift_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    // An interval whose start equals its end becomes an empty element, not NA, so the result has
    // as many elements as the input.
    return modify_elements(IntvlVectorView(start, span, kIntvl), Sift<Form::stored>{});
  }));
}

// ---- in normal form ---------------------------------------------------------------------
//
// The verbs' routines: the same operations, each result element in normal form.
// An interval operand is a single span, and a lone span or pair of lone spans
// already comes out in normal form, so the interval-only routines serve both.

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_sift_rec_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return modify_elements(IntvlVectorView(start, span, kIntvl), Sift<Form::stored>{});
  }));
}

// ---- in normal form ---------------------------------------------------------------------
//
// The verbs' routines: the same operations, each result element in normal form.
// An interval operand is a single span, and a lone span or pair of lone spans
// already comes out in normal form, so the interval-only routines serve both.

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_union_exact_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX),
                            SpansetVectorView(y, kSpansetY),
                            Union<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_union_exact_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                         chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Union<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_union_exact_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                         chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y, kSpansetY),
                            Union<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_intersect_exact_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y,
                                               chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return intersect_pairwise<Form::normal>(
        SpansetVectorView(x, kSpansetX),
        SpansetVectorView(y, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_intersect_exact_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                             chronoset::Doubles y_span,
                                             chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return intersect_pairwise<Form::normal>(
        SpansetVectorView(x, kSpansetX),
        IntvlVectorView(y_start, y_span, kIntvlY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_intersect_exact_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                             chronoset::SpansetArg y, chronoset::StringArg bounds) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return intersect_pairwise<Form::normal>(
        IntvlVectorView(x_start, x_span, kIntvlX),
        SpansetVectorView(y, kSpansetY), bounds);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_setdiff_exact_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX),
                            SpansetVectorView(y, kSpansetY),
                            Setdiff<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_setdiff_exact_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                           chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Setdiff<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_setdiff_exact_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                           chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y, kSpansetY),
                            Setdiff<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_complement_exact_cpp(chronoset::SpansetArg x) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return modify_elements(SpansetVectorView(x, kSpanset),
                           Complement<Form::normal>{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_invert_exact_cpp(chronoset::SpansetArg x, chronoset::StringArg on_hole) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return invert_elements<Form::normal>(SpansetVectorView(x, kSpanset), on_hole);
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_sift_exact_cpp(chronoset::SpansetArg x) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return modify_elements(SpansetVectorView(x, kSpanset), Sift<Form::normal>{});
  }));
}

// ---- hull, symmetric difference, complement within a window -----------------------------

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_hull_cpp(chronoset::SpansetArg x) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return modify_elements(SpansetVectorView(x, kSpanset), Hull{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_hull_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return modify_elements(IntvlVectorView(start, span, kIntvl), Hull{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_symdiff_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX), SpansetVectorView(y, kSpansetY), Symdiff{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_symdiff_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                     chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX), IntvlVectorView(y_start, y_span, kIntvlY),
                            Symdiff{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_symdiff_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                     chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX), SpansetVectorView(y, kSpansetY),
                            Symdiff{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_symdiff_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                   chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Symdiff{});
  }));
}

// The window is the second operand.
// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_spanset_complement_within_cpp(chronoset::SpansetArg x, chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX), SpansetVectorView(y, kSpansetY),
                            ComplementWithin{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List spanset_intvl_complement_within_cpp(chronoset::SpansetArg x, chronoset::Doubles y_start,
                                               chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x, kSpansetX), IntvlVectorView(y_start, y_span, kIntvlY),
                            ComplementWithin{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_spanset_complement_within_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                               chronoset::SpansetArg y) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX), SpansetVectorView(y, kSpansetY),
                            ComplementWithin{});
  }));
}

// [[Rcpp::export(rng = false)]]
Rcpp::List intvl_intvl_complement_within_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                             chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded_compact([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), ComplementWithin{});
  }));
}
