#include "setops.h"

#include "chronoset_types.h"

using namespace chronoset;

namespace {

// Bounds are settled before anything else, so one instantiation runs the
// whole call.
template <class X, class Y>
SEXP intersect_pairwise(const X& x, const Y& y, bool closed) {
  if (closed) return operate_pairwise(x, y, Intersect<true>{});
  return operate_pairwise(x, y, Intersect<false>{});
}

}  // namespace

// ---- union ---------------------------------------------------------------------

// [[Rcpp::export]]
Rcpp::List spanset_spanset_union_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                     Rcpp::List x_ends, chronoset::Integers y_size,
                                     Rcpp::List y_starts, Rcpp::List y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Union{});
  }));
}

// [[Rcpp::export]]
Rcpp::List spanset_intvl_union_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                   Rcpp::List x_ends, chronoset::Doubles y_start,
                                   chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Union{});
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_spanset_union_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                   chronoset::Integers y_size, Rcpp::List y_starts,
                                   Rcpp::List y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Union{});
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_intvl_union_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                 chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Union{});
  }));
}

// ---- intersection ----------------------------------------------------------------

// [[Rcpp::export]]
Rcpp::List spanset_spanset_intersect_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                         Rcpp::List x_ends, chronoset::Integers y_size,
                                         Rcpp::List y_starts, Rcpp::List y_ends,
                                         chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const bool closed = bounds.equals("[]");
    return intersect_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                              SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), closed);
  }));
}

// [[Rcpp::export]]
Rcpp::List spanset_intvl_intersect_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                       Rcpp::List x_ends, chronoset::Doubles y_start,
                                       chronoset::Doubles y_span, chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const bool closed = bounds.equals("[]");
    return intersect_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                              IntvlVectorView(y_start, y_span, kIntvlY), closed);
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_spanset_intersect_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                       chronoset::Integers y_size, Rcpp::List y_starts,
                                       Rcpp::List y_ends, chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const bool closed = bounds.equals("[]");
    return intersect_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                              SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), closed);
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_intvl_intersect_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                     chronoset::Doubles y_start, chronoset::Doubles y_span,
                                     chronoset::StringArg bounds) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const bool closed = bounds.equals("[]");
    return intersect_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                              IntvlVectorView(y_start, y_span, kIntvlY), closed);
  }));
}

// ---- set difference ----------------------------------------------------------------

// [[Rcpp::export]]
Rcpp::List spanset_spanset_setdiff_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                       Rcpp::List x_ends, chronoset::Integers y_size,
                                       Rcpp::List y_starts, Rcpp::List y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Setdiff{});
  }));
}

// [[Rcpp::export]]
Rcpp::List spanset_intvl_setdiff_cpp(chronoset::Integers x_size, Rcpp::List x_starts,
                                     Rcpp::List x_ends, chronoset::Doubles y_start,
                                     chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(SpansetVectorView(x_size, x_starts, x_ends, kSpansetX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Setdiff{});
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_spanset_setdiff_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                     chronoset::Integers y_size, Rcpp::List y_starts,
                                     Rcpp::List y_ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            SpansetVectorView(y_size, y_starts, y_ends, kSpansetY), Setdiff{});
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_intvl_setdiff_cpp(chronoset::Doubles x_start, chronoset::Doubles x_span,
                                   chronoset::Doubles y_start, chronoset::Doubles y_span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return operate_pairwise(IntvlVectorView(x_start, x_span, kIntvlX),
                            IntvlVectorView(y_start, y_span, kIntvlY), Setdiff{});
  }));
}

// ---- complement, invert, sift ----------------------------------------------------------

// [[Rcpp::export]]
Rcpp::List spanset_complement_cpp(chronoset::Integers size, Rcpp::List starts, Rcpp::List ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return modify_elements(SpansetVectorView(size, starts, ends, kSpanset), Complement{});
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_complement_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return modify_elements(IntvlVectorView(start, span, kIntvl), Complement{});
  }));
}

// [[Rcpp::export]]
Rcpp::List spanset_invert_cpp(chronoset::Integers size, Rcpp::List starts, Rcpp::List ends,
                              chronoset::StringArg on_hole) {
  return Rcpp::List(guarded([&]() -> SEXP {
    const SpansetVectorView view(size, starts, ends, kSpanset);
    if (on_hole.equals("hole")) return modify_elements(view, Invert<HoleRule::keep>{});
    if (on_hole.equals("inf")) return modify_elements(view, Invert<HoleRule::whole_line>{});
    return modify_elements(view, Invert<HoleRule::missing>{});
  }));
}

// An interval is never a hole, so `on_hole` has nothing to decide here.
// [[Rcpp::export]]
Rcpp::List intvl_invert_cpp(chronoset::Doubles start, chronoset::Doubles span,
                            chronoset::StringArg on_hole) {
  return Rcpp::List(guarded([&]() -> SEXP {
    (void)on_hole;
    return modify_elements(IntvlVectorView(start, span, kIntvl), Invert<HoleRule::keep>{});
  }));
}

// [[Rcpp::export]]
Rcpp::List spanset_sift_cpp(chronoset::Integers size, Rcpp::List starts, Rcpp::List ends) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return modify_elements(SpansetVectorView(size, starts, ends, kSpanset), Sift{});
  }));
}

// [[Rcpp::export]]
Rcpp::List intvl_sift_cpp(chronoset::Doubles start, chronoset::Doubles span) {
  return Rcpp::List(guarded([&]() -> SEXP {
    return modify_elements(IntvlVectorView(start, span, kIntvl), Sift{});
  }));
}
