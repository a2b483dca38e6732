// Element-wise set algebra: union, intersection and difference of two
// operands, and the unary complement, invert and sift.
//
// Each operation is a stateless type whose call operator writes exactly one
// result element for one non-NA element (or pair of elements). The loops that
// drive them are templates, so a run-time choice (bounds, what a hole turns
// into, the form of the result) is made once per call by picking an
// instantiation.
//
// Every operation comes in two forms. Form::stored is the routines' original
// contract: pieces come out as the walk meets them, so touching spans, repeated
// instants and a lone operand's spans pass through as they are. Form::normal
// reads each element as the set of time points its closed spans cover and
// writes the result in normal form: spans sorted, disjoint and apart (each
// ends before the next starts), an instant only where no other span reaches.
// Normal form is what the verbs promise, so their results can be chained.
#ifndef CHRONOSET_SETOPS_H
#define CHRONOSET_SETOPS_H

#include <Rcpp.h>
#include <algorithm>

#include "buffer.h"
#include "search.h"
#include "views.h"

namespace chronoset {

// ---- uniform span access -----------------------------------------------------
//
// An interval element is a set of exactly one span; these let one piece of
// code walk either kind. The ScalarView overloads point into the view itself,
// so they are only valid while that view is alive (always the case: the ops
// take their views by reference for the length of one step).

inline bool is_single(const ScalarView&) { return true; }
inline bool is_single(const SetView& v) { return v.size == 1; }

inline int span_count(const ScalarView&) { return 1; }
inline int span_count(const SetView& v) { return v.size; }

inline const double* span_starts(const ScalarView& v) { return &v.start; }
inline const double* span_starts(const SetView& v) { return v.starts; }

inline const double* span_ends(const ScalarView& v) { return &v.end; }
inline const double* span_ends(const SetView& v) { return v.ends; }

// ---- normal form -------------------------------------------------------------

enum class Form { stored, normal };

// Normal form joins each span to the last one written where they meet; that
// is correct because every walk below writes spans in order of start.
template <Form F>
inline void emit(SpansetBuffer& out, double start, double end) {
  if constexpr (F == Form::normal) {
    out.join_span(start, end);
  } else {
    out.add_span(start, end);
  }
}

// Walks an element as the pieces of time it covers: spans that overlap or
// touch come out as one piece, and an instant on or inside another span
// disappears into it. A piece of length 0 is an isolated instant. Relies on
// the spans being sorted by start, as every element is.
class Pieces {
 public:
  double start = 0;
  double end = 0;

  template <class E>
  explicit Pieces(const E& e) : s_(span_starts(e)), e_(span_ends(e)), k_(span_count(e)) {}

  // Moves to the next piece (the first, on the first call); false once there
  // is none left.
  bool next() {
    if (j_ >= k_) return false;
    start = s_[j_];
    end = e_[j_];
    for (++j_; j_ < k_ && s_[j_] <= end; ++j_) end = std::max(end, e_[j_]);
    return true;
  }

  // Moves to the first piece that ends after t, as calling next() while the
  // current piece ends at or before t would, without reading the spans in
  // between; false once there is none. The search lands on a span; the piece
  // holding it may start at an earlier span touching it, so it steps back to
  // that piece's first span (never before where it stood).
  bool next_ending_after(double t) {
    const int at = gallop(e_, j_, k_, [t](double v) { return v <= t; });
    if (at == k_) {
      j_ = k_;
      return false;
    }
    int b = at;
    while (b > j_ && s_[b] <= e_[b - 1]) --b;
    j_ = b;
    return next();
  }

 private:
  const double* s_;
  const double* e_;
  int k_;
  int j_ = 0;
};

// ---- two-operand operations ----------------------------------------------------

template <Form F>
struct Union {
  template <class XE, class YE>
  void operator()(const XE& x, const YE& y, SpansetBuffer& out) const {
    if (is_single(x) && is_single(y)) {
      single(span_starts(x)[0], span_ends(x)[0], span_starts(y)[0], span_ends(y)[0], out);
    } else {
      merge(x, y, out);
    }
  }

  // Touching spans count as overlapping, so they come out as one.
  static void single(double a, double b, double c, double d, SpansetBuffer& out) {
    if (c > b) {
      out.add_span(a, b);
      out.add_span(c, d);
      out.finish_element();
    } else if (a <= d) {
      out.add_scalar_element(std::min(a, c), std::max(b, d));
    } else {
      out.add_span(c, d);
      out.add_span(a, b);
      out.finish_element();
    }
  }

  // In stored form a lone non-empty side is copied as stored: joining only
  // happens where the two sides actually meet. Normal form runs a lone side
  // through the walk too, which joins its touching spans.
  template <class XE, class YE>
  static void merge(const XE& x, const YE& y, SpansetBuffer& out) {
    const int kx = span_count(x), ky = span_count(y);
    if (kx == 0 && ky == 0) {
      out.add_empty_element();
      return;
    }
    if constexpr (F == Form::stored) {
      if (kx == 0) {
        out.add_set_element(y);
        return;
      }
      if (ky == 0) {
        out.add_set_element(x);
        return;
      }
    }
    const double* xs = span_starts(x);
    const double* xe = span_ends(x);
    const double* ys = span_starts(y);
    const double* ye = span_ends(y);
    int i = 0, j = 0;
    // Next span in order of start; x wins ties so equal starts keep operand order.
    auto take = [&](double& s, double& e) {
      if (i < kx && (j >= ky || !(ys[j] < xs[i]))) {
        s = xs[i];
        e = xe[i];
        ++i;
      } else {
        s = ys[j];
        e = ye[j];
        ++j;
      }
    };
    // A span of the longer list ending within the current one only joins it,
    // whenever the walk takes it (the current end never falls), so the
    // search passes over all such spans at once: the union of a short
    // element that covers most of a long one costs about its own length.
    const bool search_x = searches(kx, ky), search_y = searches(ky, kx);
    double cs, ce;
    take(cs, ce);
    for (;;) {
      if (search_x) i = gallop(xe, i, kx, [ce](double v) { return v <= ce; });
      if (search_y) j = gallop(ye, j, ky, [ce](double v) { return v <= ce; });
      if (i >= kx && j >= ky) break;
      double ns, ne;
      take(ns, ne);
      if (ce >= ns) {
        if (ne > ce) ce = ne;
      } else {
        out.add_span(cs, ce);
        cs = ns;
        ce = ne;
      }
    }
    out.add_span(cs, ce);
    out.finish_element();
  }
};

// Closed bounds keep meetings of zero length (instants), open bounds drop them.
// In normal form the pieces are joined where they touch, which also merges
// an instant met twice (spans of x touching at a point y covers).
template <bool Closed, Form F>
struct Intersect {
  static bool keeps(double lo, double hi) { return Closed ? hi >= lo : hi > lo; }

  template <class XE, class YE>
  void operator()(const XE& x, const YE& y, SpansetBuffer& out) const {
    if (is_single(x) && is_single(y)) {
      const double lo = std::max(span_starts(x)[0], span_starts(y)[0]);
      const double hi = std::min(span_ends(x)[0], span_ends(y)[0]);
      if (keeps(lo, hi)) {
        out.add_scalar_element(lo, hi);
      } else {
        out.add_empty_element();
      }
      return;
    }
    sweep(x, y, out);
  }

  template <class XE, class YE>
  static void sweep(const XE& x, const YE& y, SpansetBuffer& out) {
    const int kx = span_count(x), ky = span_count(y);
    if (kx == 0 || ky == 0) {
      out.add_empty_element();
      return;
    }
    const double* xs = span_starts(x);
    const double* xe = span_ends(x);
    const double* ys = span_starts(y);
    const double* ye = span_ends(y);
    int i = 0, j = 0;
    // A span ending before the other side's current span starts meets
    // nothing; the walk would step past it, the search jumps.
    const bool search_x = searches(kx, ky), search_y = searches(ky, kx);
    while (i < kx && j < ky) {
      if (search_x) {
        i = gallop(xe, i, kx, [b = ys[j]](double v) { return v < b; });
        if (i == kx) break;
      }
      if (search_y) {
        j = gallop(ye, j, ky, [b = xs[i]](double v) { return v < b; });
        if (j == ky) break;
      }
      const double lo = std::max(xs[i], ys[j]);
      const double hi = std::min(xe[i], ye[j]);
      if (keeps(lo, hi)) emit<F>(out, lo, hi);
      // Whichever span ends first can meet nothing further; y goes on ties.
      if (ye[j] > xe[i]) {
        ++i;
      } else {
        ++j;
      }
    }
    out.finish_element();
  }
};

// x minus y, where y removes only the points strictly inside its spans.
//
// Stored form: the two-single-span rule and the sweep deliberately disagree on
// instants: for a lone pair an instant x survives unless y strictly contains
// it and an instant y changes nothing, while the sweep keeps only pieces of
// positive length and lets an instant y split the x span it falls in.
//
// Normal form applies the lone-pair rule to the pieces of both elements:
// what is left of a piece of x of positive length is the closure of its part
// outside y (ends of y stay, and nothing of length 0 is left over where y
// covers the piece up to an end), and an isolated instant of x survives
// unless a piece of y strictly contains it, wherever else x has spans.
template <Form F>
struct Setdiff {
  template <class XE, class YE>
  void operator()(const XE& x, const YE& y, SpansetBuffer& out) const {
    if (is_single(x) && is_single(y)) {
      single(span_starts(x)[0], span_ends(x)[0], span_starts(y)[0], span_ends(y)[0], out);
    } else if constexpr (F == Form::normal) {
      sweep_pieces(x, y, out);
    } else {
      sweep(x, y, out);
    }
  }

  template <class XE, class YE>
  static void sweep_pieces(const XE& x, const YE& y, SpansetBuffer& out) {
    // y only moves forward: both walks are in order of start.
    Pieces yp(y);
    bool more_y = yp.next();
    const bool search_y = searches(span_count(y), span_count(x));
    for (Pieces xp(x); xp.next();) {
      const double s = xp.start, e = xp.end;
      if (search_y) {
        if (more_y && yp.end <= s) more_y = yp.next_ending_after(s);
      } else {
        while (more_y && yp.end <= s) more_y = yp.next();
      }
      if (s == e) {
        if (!more_y || !(yp.start < s)) out.join_span(s, e);
        continue;
      }
      double from = s;
      while (more_y && yp.start < e) {
        if (yp.start > from) out.join_span(from, yp.start);
        if (yp.end > from) from = yp.end;
        // Keep a y piece that reaches past e: it may cover the next x piece.
        if (from >= e) break;
        more_y = yp.next();
      }
      // An instant of y leaves the two sides touching; join_span mends them.
      if (e > from) out.join_span(from, e);
    }
    out.finish_element();
  }

  static void single(double a, double b, double c, double d, SpansetBuffer& out) {
    if (c >= b || a >= d || c == d) {
      out.add_scalar_element(a, b);
    } else if (a >= c) {
      if (d >= b) {
        out.add_empty_element();
      } else {
        out.add_scalar_element(d, b);
      }
    } else if (b <= d) {
      out.add_scalar_element(a, c);
    } else {
      out.add_span(a, c);
      out.add_span(d, b);
      out.finish_element();
    }
  }

  template <class XE, class YE>
  static void sweep(const XE& x, const YE& y, SpansetBuffer& out) {
    const int kx = span_count(x), ky = span_count(y);
    if (kx == 0) {
      out.add_empty_element();
      return;
    }
    if (ky == 0) {
      out.add_set_element(x);
      return;
    }
    const double* xs = span_starts(x);
    const double* xe = span_ends(x);
    const double* ys = span_starts(y);
    const double* ye = span_ends(y);
    int j = 0;  // only moves forward: both lists are sorted
    const bool search_y = searches(ky, kx);
    for (int i = 0; i < kx; ++i) {
      double s = xs[i];
      const double e = xe[i];
      if (search_y) {
        j = gallop(ye, j, ky, [s](double v) { return v <= s; });
      } else {
        while (j < ky && s >= ye[j]) ++j;
      }
      while (j < ky) {
        const double cut = ys[j];
        if (e <= cut) break;
        if (cut > s) out.add_span(s, cut);
        if (ye[j] > s) s = ye[j];
        // Keep j: the same y span may also cover the start of the next x span.
        if (s >= e) break;
        ++j;
      }
      if (e > s) out.add_span(s, e);
    }
    out.finish_element();
  }
};

// The time covered by exactly one side, as the union of the two differences
// reads it: each difference keeps the ends of the spans that cut it, so the
// result is the closure of the time inside exactly one side, and an isolated
// instant of either side stays unless a span of the other strictly contains
// it (an instant both sides hold stays too: neither difference removes it).
// Two spans that touch cover each side's own time, so they come out joined.
//
// One sweep over the ends of both sides' pieces: between two neighbouring
// ends each side is either inside a piece of positive length or not, and the
// stretch is kept when exactly one of them is. Normal form only, since only
// the verb uses it.
struct Symdiff {
  // One side's walk: its current piece, and whether the sweep has passed
  // that piece's start. The sweep's position only ever grows, since every
  // step moves some side to a later end or to a piece that starts later.
  struct Side {
    Pieces p;
    bool more;
    bool inside = false;

    template <class E>
    explicit Side(const E& e) : p(e), more(p.next()) {}

    double at() const { return inside ? p.end : p.start; }
    bool instant_at(double t) const { return more && !inside && p.start == t && p.start == p.end; }
    // Strictly inside a piece: entered at an earlier step, ending later.
    bool holds_inside(double t) const { return more && inside && p.end > t; }

    void step() {
      if (inside || p.start == p.end) {
        more = p.next();
        inside = false;
      } else {
        inside = true;
      }
    }
  };

  template <class XE, class YE>
  void operator()(const XE& x, const YE& y, SpansetBuffer& out) const {
    Side a(x), b(y);
    double last = 0;  // read only once a side is inside, after its start
    while (a.more || b.more) {
      const double t = !a.more ? b.at() : !b.more ? a.at() : std::min(a.at(), b.at());
      if (a.inside != b.inside) out.join_span(last, t);
      // Instants are judged against the other side as it stood before t:
      // a piece that starts or ends at t does not hold t inside.
      if ((a.instant_at(t) && !b.holds_inside(t)) || (b.instant_at(t) && !a.holds_inside(t))) {
        out.join_span(t, t);
      }
      if (a.more && a.at() == t) a.step();
      if (b.more && b.at() == t) b.step();
      last = t;
    }
    out.finish_element();
  }
};

// The complement of x inside the window w, as the closed intersection of the
// complement with the window reads it: w minus the inside of x's pieces of
// positive length. The complement keeps the ends of x's spans, so where a
// span of x starts or ends inside or on the edge of the window, that end
// stays, as an instant where x covers the window on both of its sides. An
// open end of x (-Inf or Inf) is no end the complement holds. Isolated
// instants of x remove nothing.
struct ComplementWithin {
  template <class XE, class WE>
  void operator()(const XE& x, const WE& w, SpansetBuffer& out) const {
    Pieces xp(x);
    bool more_x = next_span(xp);
    for (Pieces wp(w); wp.next();) {
      const double s = wp.start, e = wp.end;
      while (more_x && xp.end < s) more_x = next_span(xp);
      if (s == e) {
        if (!(more_x && holds(xp, s))) out.join_span(s, s);
        continue;
      }
      double from = s;
      bool left = true;  // whether [from, e] still belongs to the result
      while (more_x && xp.start <= e) {
        if (xp.start >= from && xp.start != R_NegInf) out.join_span(from, xp.start);
        if (xp.end == R_PosInf || xp.end > e) {
          // The piece may reach into the next window piece too: keep it.
          left = false;
          break;
        }
        if (xp.end > from) from = xp.end;
        more_x = next_span(xp);
      }
      if (left) out.join_span(from, e);
    }
    out.finish_element();
  }

  // Pieces of positive length only: the complement passes instants over.
  static bool next_span(Pieces& p) {
    while (p.next()) {
      if (p.start != p.end) return true;
    }
    return false;
  }

  // t lies where the complement does not reach: strictly inside the piece,
  // or at an open end of it.
  static bool holds(const Pieces& p, double t) {
    return (p.start < t || p.start == R_NegInf) && (t < p.end || p.end == R_PosInf);
  }
};

// ---- unary operations ---------------------------------------------------------

// Everything on the time line the element does not cover; its span ends stay
// as ends of the result spans.
//
// In normal form this is the closure of the uncovered time: the gaps between
// pieces, each with both ends. An isolated instant leaves no gap of its own
// (closed spans cannot leave out a single point), so it is passed over.
template <Form F>
struct Complement {
  void operator()(const ScalarView& v, SpansetBuffer& out) const { single(v.start, v.end, out); }

  void operator()(const SetView& v, SpansetBuffer& out) const {
    const int k = v.size;
    if (k == 0) {
      out.add_inf_element();
      return;
    }
    if (k == 1) {
      single(v.starts[0], v.ends[0], out);
      return;
    }
    if constexpr (F == Form::normal) {
      gaps(v, out);
      return;
    }
    if (v.starts[0] != R_NegInf) out.add_span(R_NegInf, v.starts[0]);
    // Touching spans leave an instant gap; it is kept, as a cut in the result.
    for (int j = 0; j + 1 < k; ++j) out.add_span(v.ends[j], v.starts[j + 1]);
    if (v.ends[k - 1] != R_PosInf) out.add_span(v.ends[k - 1], R_PosInf);
    out.finish_element();
  }

  static void gaps(const SetView& v, SpansetBuffer& out) {
    bool first = true;
    double last_end = R_NegInf;
    for (Pieces p(v); p.next();) {
      if (p.start == p.end) continue;
      if (!first) {
        out.add_span(last_end, p.start);
      } else if (p.start != R_NegInf) {
        out.add_span(R_NegInf, p.start);
      }
      first = false;
      last_end = p.end;
    }
    if (first) {
      out.add_inf_element();
      return;
    }
    if (last_end != R_PosInf) out.add_span(last_end, R_PosInf);
    out.finish_element();
  }

  static void single(double s, double e, SpansetBuffer& out) {
    if (s == e) {
      out.add_inf_element();
    } else if (s == R_NegInf && e == R_PosInf) {
      out.add_empty_element();
    } else if (s == R_NegInf) {
      out.add_scalar_element(e, R_PosInf);
    } else if (e == R_PosInf) {
      out.add_scalar_element(R_NegInf, s);
    } else {
      out.add_span(R_NegInf, s);
      out.add_span(e, R_PosInf);
      out.finish_element();
    }
  }
};

// What an empty element turns into when inverted.
enum class HoleRule { keep, whole_line, missing };

// The gaps between consecutive spans.
//
// In normal form: the closure of the time between the element's first start
// and last end that it does not cover, that is the gaps between its pieces,
// with gaps on both sides of an isolated instant joined through it.
template <HoleRule Hole, Form F>
struct Invert {
  // An interval is one span and never a hole: it has no gaps.
  void operator()(const ScalarView&, SpansetBuffer& out) const { out.add_empty_element(); }

  void operator()(const SetView& v, SpansetBuffer& out) const {
    const int k = v.size;
    if (k == 0) {
      if (Hole == HoleRule::keep) {
        out.add_empty_element();
      } else if (Hole == HoleRule::whole_line) {
        out.add_inf_element();
      } else {
        out.add_na_element();
      }
      return;
    }
    if (k == 1) {
      out.add_empty_element();
      return;
    }
    if constexpr (F == Form::normal) {
      Pieces p(v);
      p.next();  // k > 1, so there is a first piece
      double last_end = p.end;
      while (p.next()) {
        out.join_span(last_end, p.start);
        last_end = p.end;
      }
    } else {
      for (int j = 0; j + 1 < k; ++j) out.add_span(v.ends[j], v.starts[j + 1]);
    }
    out.finish_element();
  }
};

// Drops instants; in stored form everything else is kept bit for bit, never
// joined. Normal form keeps the pieces of positive length: an instant on the
// edge of a span is part of it, not dropped.
template <Form F>
struct Sift {
  void operator()(const ScalarView& v, SpansetBuffer& out) const { single(v.start, v.end, out); }

  void operator()(const SetView& v, SpansetBuffer& out) const {
    const int k = v.size;
    if (k == 0) {
      out.add_empty_element();
      return;
    }
    if (k == 1) {
      single(v.starts[0], v.ends[0], out);
      return;
    }
    if constexpr (F == Form::normal) {
      for (Pieces p(v); p.next();) {
        if (p.start != p.end) out.add_span(p.start, p.end);
      }
    } else {
      for (int j = 0; j < k; ++j) {
        if (v.starts[j] != v.ends[j]) out.add_span(v.starts[j], v.ends[j]);
      }
    }
    out.finish_element();
  }

  static void single(double s, double e, SpansetBuffer& out) {
    if (s != e) {
      out.add_scalar_element(s, e);
    } else {
      out.add_empty_element();
    }
  }
};

// One span from the element's first start to its last end. Spans are sorted
// by start, so the first start is the least; the ends are searched, since a
// record that is sorted by start alone may hold a span inside another.
struct Hull {
  void operator()(const ScalarView& v, SpansetBuffer& out) const { out.add_scalar_element(v.start, v.end); }

  void operator()(const SetView& v, SpansetBuffer& out) const {
    if (v.size == 0) {
      out.add_empty_element();
      return;
    }
    double end = v.ends[0];
    for (int j = 1; j < v.size; ++j) end = std::max(end, v.ends[j]);
    out.add_scalar_element(v.starts[0], end);
  }
};

// ---- loops ----------------------------------------------------------------------

// One result element per index; x and y are vector views or Recycled elements
// of equal reach (n), chosen by the caller.
template <class X, class Y, class Op>
SEXP spanset_operate_impl(const X& x, const Y& y, Op op, R_xlen_t n) {
  SpansetBuffer out(n, 8);
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto xe = x.element(i);
    const auto ye = y.element(i);
    if (xe.is_na || ye.is_na) {
      out.add_na_element();
    } else {
      op(xe, ye, out);
    }
    add_work(pair_work(xe, ye));
  }
  return out.get_results();
}

// Result length, zero-length shortcut and recycling around the driver.
template <class X, class Y, class Op>
SEXP operate_pairwise(const X& x, const Y& y, Op op) {
  const R_xlen_t n = common_length(x, y);
  if (n == 0) return spanset_result_empty();
  return with_recycling(x, y, n, [&](const auto& xs, const auto& ys, R_xlen_t m) {
    return spanset_operate_impl(xs, ys, op, m);
  });
}

template <class View, class Op>
SEXP spanset_modify_impl(const View& view, Op op, R_xlen_t n) {
  SpansetBuffer out(n, 8);
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto e = view.element(i);
    if (e.is_na) {
      out.add_na_element();
    } else {
      op(e, out);
    }
    add_work(work_of(e));
  }
  return out.get_results();
}

template <class View, class Op>
SEXP modify_elements(const View& view, Op op) {
  const R_xlen_t n = view.length();
  if (n == 0) return spanset_result_empty();
  return spanset_modify_impl(view, op, n);
}

}  // namespace chronoset

#endif
