#' How the verbs read span sets
#'
#' The set verbs read an element of a span set as the set of time points its
#' spans cover, and every verb that returns span sets writes each element in
#' one normal form, so the result of one verb is a sound input to the next.
#'
#' @section Closed spans:
#' A span `[a, b]` holds both of its ends; an instant `[t, t]` is the single
#' point `t`. Ends may be `-Inf` or `Inf`, and an instant there is still a
#' point, of length 0. To the set verbs, how an element is written does not
#' matter, only the time it covers: spans that touch, such as
#' `[0, 5], [5, 10]`, are the same time as `[0, 10]`, and an instant on the
#' edge of a span is part of it.
#'
#' @section Normal form:
#' Within an element, spans are sorted by start, and each ends before the next
#' starts: spans that overlap or touch are joined into one, and an instant is
#' kept only where no other span covers it. Two elements cover the same time
#' exactly when their normal forms are identical. [span_union()],
#' [span_intersect()], [span_setdiff()], [span_symdiff()], [span_complement()],
#' [span_invert()], [span_hull()], [span_sift()], [span_squash()],
#' [span_squash_by()], [span_pad()] and [span_filter()] return normal form
#' whatever form their input is in.
#'
#' @section The verbs, with closed spans:
#' * `span_union(x, y)`: the time covered by `x` or `y`.
#' * `span_intersect(x, y)`: the time covered by both. Spans that only touch
#'   meet in an instant.
#' * `span_setdiff(x, y)`: the time of `x` outside `y`, with its ends: a span
#'   of `x` keeps the points where a span of `y` begins or ends, so `[1, 10]`
#'   minus `[3, 4]` is `[1, 3], [4, 10]`, but where `y` covers it up to one of
#'   its ends nothing of length 0 is left over, so `x` minus `x` is empty. An
#'   isolated instant of `x` stays unless it lies strictly inside a span of
#'   `y`, whatever else `x` holds; an instant of `y` removes nothing.
#' * `span_symdiff(x, y)`: the time covered by exactly one of them, which is
#'   `span_union(span_setdiff(x, y), span_setdiff(y, x))`. Each difference
#'   keeps the ends where the other operand cuts it, so the result is the
#'   closure of that time: `[0, 10]` and `[3, 4]` give `[0, 3], [4, 10]`,
#'   spans that only touch, `[0, 5]` and `[5, 10]`, give `[0, 10]`, and equal
#'   spans give an empty element. An instant of either operand stays unless
#'   a span of the other strictly contains it, so an instant that both hold
#'   stays: neither difference removes it.
#' * `span_complement(x)`: the time `x` does not cover, with its ends: the
#'   gaps before, between and after the spans of `x`. Closed spans cannot
#'   leave out a single point, so an isolated instant has no complement of its
#'   own: the complement of an instant is the whole time line, and the
#'   complement of the complement is `x` without its isolated instants, which
#'   is `span_sift(x)`.
#' * `span_complement(x, within = w)`: the complement inside the window,
#'   `span_intersect(span_complement(x), w)`: `w` less the inside of the
#'   spans of `x`. The ends of `x`'s spans stay as in the complement, also
#'   where `x` covers the window up to one of them: the complement of
#'   `[0, 10]` within `[0, 10]` is the instants `0` and `10`, and within
#'   `[0, 20]` it is `[10, 20]` with the instant `0`. `span_setdiff(w, x)`
#'   leaves those instants out (`w` minus `w` is empty); the two agree on all
#'   time of positive length, so [span_sift()] of either is the same. At an
#'   open end they differ the other way: the complement of a span from
#'   `-Inf` holds no instant at `-Inf`, while the difference keeps an instant
#'   of `w` there, as no span strictly contains it.
#' * `span_hull(x)`: one span from the first start to the last end; its
#'   gaps are `span_invert(x)`.
#' * `span_invert(x)`: the complement within the element's own extent, from
#'   its first start to its last end: the gaps between its spans. An isolated
#'   instant inside the extent splits nothing, while one at either end still
#'   marks where the extent begins or ends. An element covering one piece of
#'   time has no gaps; an empty element follows `on_hole`.
#' * `span_sift(x)`: `x` without its isolated instants.
#' * `span_squash(x)`: the union of all elements, the same as folding
#'   `span_union()` over them starting from an empty element. With
#'   `at_least = "all"` it is their intersection, the fold of
#'   `span_intersect()`, and with `at_least = k` the union, over every `k` of
#'   them, of their intersection.
#' * `span_within(x, y)`: every span of `x` lies inside a span of `y`, which
#'   for `y` in normal form means that `x` is part of `y`;
#'   `span_overlaps(x, y)`: `x` and `y` share at least one point.
#' * `span_length(x)`, `span_lengths(x)`: spans have length `end - start`,
#'   instants length 0, also at `-Inf` and `Inf`.
#'
#' With these, union and intersection commute and associate, `x` united or
#' intersected with itself is `x` (in normal form), `(x - y)` united with `x`
#' intersected with `y` is `x`, `x` united with its complement is the whole time line, the
#' whole time line minus `x` is the complement of `x`, and a non-empty `x`
#' lies within its union with anything.
#'
#' @section Open bounds:
#' Some verbs take `bounds`: `"[]"` (always the default) reads spans as the
#' closed sets above, `"()"` as open sets, where only time of positive
#' length counts and ends and instants do not. Results are still written as
#' closed spans, in normal form. These verbs, and no others, take it:
#' * [span_intersect()] keeps only shared time of positive length, which is
#'   the closed intersection without its isolated instants. [span_union()]
#'   and [span_setdiff()] take no `bounds`; [span_sift()] drops the isolated
#'   instants of any result.
#' * [span_overlaps()] needs shared time of positive length, so an instant
#'   overlaps nothing; in [span_within()] a point or instant of `x` must lie
#'   strictly inside a span of `y` to be within it.
#' * [span_locate_overlaps()], [span_count_overlaps()] and
#'   [span_detect_overlaps()] match pairs as those two verbs do.
#' * [span_splits()] and [span_coverage()] count a moment where spans only
#'   touch for neither, and instants for nothing.
#' * [span_squash()] and [span_squash_by()] keep the time covered by the
#'   insides of `at_least` elements, so no piece of zero length appears.
#' * [span_advance()] takes a point at an opening or a closing of the
#'   schedule to lie outside it, and an instant of the schedule to be no
#'   opening.
#'
#' @section Calendar periods:
#' [span_by_period()] reads calendar periods (hours, days, months, ...) as
#' closed-open: a period holds its start but not its end. A span that ends
#' exactly at midnight gives no row for the next day, and an instant at
#' midnight belongs to the day that it begins.
#'
#' @section Missing and empty elements:
#' A missing element on either side gives a missing result. An empty element
#' is the empty set: the union with it changes nothing, the intersection with
#' it is empty, and its complement is the whole time line.
#'
#' @name set_semantics
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "UTC")
#' day <- spanset(t("09:00"), t("17:00"))
#' lunch <- spanset(t("12:00"), t("12:00"))
#'
#' # an instant removes nothing, so the day stays whole
#' span_setdiff(day, lunch)
#' # and what touches is joined
#' span_union(spanset(t("09:00"), t("12:00")), spanset(t("12:00"), t("17:00")))
#' # the complement of an instant is the whole time line
#' span_complement(lunch)
#' # what lies in one of two spans but not both keeps the ends where they cross
#' span_symdiff(day, spanset(t("12:00"), t("18:00")))
#' # the complement inside a window keeps the ends of x, even at the window's
#' # edge; the difference does not, and the two agree once sifted
#' morning <- spanset(t("09:00"), t("12:00"))
#' span_complement(morning, within = day)
#' span_setdiff(day, morning)
NULL
