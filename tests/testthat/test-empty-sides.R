# Every exported verb against operands of size 0 and 1, all missing and all
# empty, on either side, with and without keys, checked against the result
# its help page describes. Faults gather at these edges: an empty side's key
# ids once sat at a null pointer that read as "no keys", and a keyed nearest
# join then read past the end of its group offsets.

t0 <- as.POSIXct("2024-03-04 09:00:00", tz = "UTC")
one <- spanset(t0, t0 + 3600)
hole <- span_setdiff(one, one)
na_el <- one[NA_integer_]
whole <- spanset(.POSIXct(-Inf, "UTC"), .POSIXct(Inf, "UTC"))

# Operand shapes by kind: span sets and date-time points. A point of "one"
# lies inside the span of "one", so the two overlap.
shapes <- list(
  ss = list(zero = one[0], one = one, na = one[c(NA_integer_, NA_integer_)], hole = rep(hole, 2)),
  pt = list(zero = t0[0], one = t0 + 1800, na = t0[c(NA, NA)])
)

states <- function(x) {
  if (is_spanset(x)) {
    s <- span_size(x)
    return(ifelse(is.na(s), "na", ifelse(s == 0L, "hole", "span")))
  }
  ifelse(is.na(x), "na", "span")
}

# The result one value per element, each chosen by the states of the
# operands at that position; `ptype` for a result of size 0.
by_state <- function(values, ptype) {
  do.call(vctrs::vec_c, c(unname(values), list(.ptype = ptype)))
}

# Mismatches are collected and reported once per verb, so that a fault shows
# every shape it hits at once and the table stays cheap to run.
check_rows <- function(rows) {
  bad <- character()
  for (r in rows) {
    got <- tryCatch(r$call(), error = function(e) e)
    want <- r$want
    ok <- if (inherits(want, "error_class")) {
      inherits(got, unclass(want))
    } else {
      !inherits(got, "error") && isTRUE(all.equal(got, want, tolerance = 0))
    }
    if (!ok) {
      txt <- function(v) if (inherits(v, "error")) conditionMessage(v) else paste(format(v), collapse = " ")
      bad <- c(bad, paste0(r$label, ": got ", txt(got), "; want ", txt(want)))
    }
  }
  bad
}
# A call with its arguments evaluated now, not when the loop has moved on.
bind <- function(f, ...) {
  force(f)
  args <- list(...)
  function() do.call(f, args)
}
error_of <- function(class) structure(class, class = "error_class")
calls_made <- new.env()
calls_made$n <- 0L
run_table <- function(label, rows) {
  calls_made$n <- calls_made$n + length(rows)
  expect_identical(check_rows(rows), character(), label = label)
}

# ---- one operand, element by element -------------------------------------------

unary <- list(
  span_complement = list(f = span_complement, na = na_el, hole = whole,
                         span = span_union(spanset(.POSIXct(-Inf, "UTC"), t0), spanset(t0 + 3600, .POSIXct(Inf, "UTC"))),
                         ptype = one[0]),
  span_invert_hole = list(f = function(x) span_invert(x), na = na_el, hole = hole, span = hole, ptype = one[0]),
  span_invert_inf = list(f = function(x) span_invert(x, on_hole = "inf"), na = na_el, hole = whole, span = hole,
                         ptype = one[0]),
  span_invert_na = list(f = function(x) span_invert(x, on_hole = "na"), na = na_el, hole = na_el, span = hole,
                        ptype = one[0]),
  span_sift = list(f = span_sift, na = na_el, hole = hole, span = one, ptype = one[0]),
  span_hull = list(f = span_hull, na = na_el, hole = hole, span = one, ptype = one[0]),
  span_pad = list(f = function(x) span_pad(x, 60, 120), na = na_el, hole = hole,
                  span = spanset(t0 - 60, t0 + 3720), ptype = one[0]),
  span_filter = list(f = function(x) span_filter(x, min_length = 7200), na = na_el, hole = hole, span = hole,
                     ptype = one[0]),
  span_shift = list(f = function(x) span_shift(x, 60), na = na_el, hole = hole, span = spanset(t0 + 60, t0 + 3660), ptype = one[0]),
  span_round = list(f = function(x) span_round(x, "2 hours"), na = na_el, hole = hole,
                    span = spanset(t0 - 3600, t0 + 3600), ptype = one[0]),
  span_round_in = list(f = function(x) span_round(x, "day", direction = "in"), na = na_el, hole = hole,
                       span = hole, ptype = one[0]),
  span_start = list(f = span_start, na = t0[NA], hole = t0[NA], span = t0, ptype = t0[0]),
  span_end = list(f = span_end, na = t0[NA], hole = t0[NA], span = t0 + 3600, ptype = t0[0]),
  span_points = list(f = span_points, na = list(t0[NA]), hole = list(t0[0]), span = list(t0), ptype = list()),
  span_length = list(f = span_length, na = NA_real_, hole = 0, span = 3600, ptype = double()),
  span_lengths = list(f = span_lengths, na = list(NA_real_), hole = list(0), span = list(3600), ptype = list()),
  span_size = list(f = span_size, na = NA_integer_, hole = 0L, span = 1L, ptype = integer()),
  span_identify = list(f = span_identify, na = NA_integer_, hole = NA_integer_, span = 1L, ptype = integer()),
  span_identify_by = list(f = function(x) span_identify(x, by = letters[seq_along(x)]), na = NA_integer_,
                          hole = NA_integer_, span = 1L, ptype = integer()),
  # groups by value, one element each: the result is the vector itself
  span_squash_by = list(f = function(x) span_squash_by(x, letters[seq_along(x)]), na = na_el, hole = hole,
                        span = one, ptype = one[0]),
  as_spanset = list(f = as_spanset, na = na_el, hole = hole, span = one, ptype = one[0]),
  # to the routines' three-part record and back
  as_spanset_record = list(f = function(x) spanset_from_record(as_spanset_record(x), tzone = "UTC"), na = na_el,
                           hole = hole, span = one, ptype = one[0]),
  as_spanset_text = list(f = function(x) as_spanset(as.character(x), tzone = "UTC"), na = na_el, hole = hole,
                         span = one, ptype = one[0]),
  as_character = list(f = as.character, na = NA_character_, hole = "{}",
                      span = "2024-03-04T09:00:00Z/2024-03-04T10:00:00Z", ptype = character()),
  # the ivs record as its two fields, so that ivs need not be installed
  as_iv = list(f = function(x) as.data.frame(unclass(as_iv(x, on_misfit = "na"))),
               na = data.frame(start = t0[NA], end = t0[NA]), hole = data.frame(start = t0[NA], end = t0[NA]),
               span = data.frame(start = t0, end = t0 + 3600), ptype = data.frame(start = t0[0], end = t0[0]))
)
if (requireNamespace("lubridate", quietly = TRUE)) {
  unary$as_interval <- list(f = function(x) as_interval(x, on_misfit = "na"),
                            na = lubridate::interval(t0[NA], t0[NA]), hole = lubridate::interval(t0[NA], t0[NA]),
                            span = lubridate::interval(t0, t0 + 3600), ptype = lubridate::interval(t0, t0)[0])
}
# Points take part as instants where a verb takes them.
unary_pt <- list(
  span_pad = list(f = function(x) span_pad(x, 60, 120), na = na_el, span = spanset(t0 + 1740, t0 + 1920),
                  ptype = one[0]),
  span_filter = list(f = function(x) span_filter(x, max_length = 0), na = na_el,
                     span = spanset(t0 + 1800, t0 + 1800), ptype = one[0]),
  span_identify = list(f = span_identify, na = NA_integer_, span = 1L, ptype = integer()),
  span_identify_by = list(f = function(x) span_identify(x, by = seq_along(x)), na = NA_integer_, span = 1L,
                          ptype = integer()),
  span_squash_by = list(f = function(x) span_squash_by(x, letters[seq_along(x)]), na = na_el,
                        span = spanset(t0 + 1800, t0 + 1800), ptype = one[0]),
  as_spanset = list(f = as_spanset, na = na_el, span = spanset(t0 + 1800, t0 + 1800), ptype = one[0]),
  span_round = list(f = function(x) span_round(x, "hour"), na = na_el, span = one, ptype = one[0]),
  span_round_in = list(f = function(x) span_round(x, "hour", direction = "in"), na = na_el, span = hole,
                       ptype = one[0])
)

unary_rows <- function(table, kind) {
  rows <- list()
  for (verb in names(table)) {
    v <- table[[verb]]
    for (shape in names(shapes[[kind]])) {
      x <- shapes[[kind]][[shape]]
      rows[[length(rows) + 1]] <- local({
        x <- x
        list(label = paste(verb, kind, shape), call = bind(v$f, x),
             want = by_state(v[states(x)], v$ptype))
      })
    }
  }
  rows
}

test_that("one-operand verbs give one documented value per element of every shape", {
  run_table("span-set operands", unary_rows(unary, "ss"))
  run_table("point operands", unary_rows(unary_pt, "pt"))
})

# ---- one operand, whole vector --------------------------------------------------

test_that("whole-vector verbs give the documented result for every shape", {
  piece_spans <- function(x) by_state(list(na = NULL, hole = NULL, span = one)[states(x)], one[0])
  rows <- list()
  add <- function(label, call, want) rows[[length(rows) + 1]] <<- list(label = label, call = call, want = want)
  for (kind in c("ss", "pt")) {
    for (shape in names(shapes[[kind]])) {
      x <- shapes[[kind]][[shape]]
      s <- states(x)
      n <- length(s)
      el <- if (kind == "pt") spanset(x, x) else x
      lab <- function(verb) paste(verb, kind, shape)
      local({
        x <- x
        n <- n
        s <- s
        el <- el
        # a size-0 vector squashes to one empty element, any missing one to NA
        add(lab("span_squash"), function() span_squash(x),
            if (n == 0) hole else if (any(s == "na")) na_el else if (any(s == "span")) el[s == "span"] else hole)
        add(lab("span_squash na_rm"), function() span_squash(x, na_rm = TRUE),
            if (n == 0) hole else if (all(s == "na")) na_el else if (any(s == "span")) el[s == "span"] else hole)
        # an empty position group gives a missing element
        add(lab("span_squash_by empty group"), function() span_squash_by(x, c(as.list(seq_len(n)), list(integer()))),
            c(el, na_el))
        add(lab("span_squash_by keys"), function() span_squash_by(x, rep("k", n), keys = TRUE),
            if (n == 0) data.frame(group = character(), spans = one[0]) else
              data.frame(group = "k", spans = if (any(s == "na")) na_el else if (any(s == "span")) el[s == "span"] else hole))
        add(lab("span_identify positions"), function() span_identify(x, by = list(seq_len(n), integer())),
            replace(rep(NA_integer_, n), s == "span", 1L))
        pieces <- if (kind == "pt") el[s == "span"] else piece_spans(x)
        add(lab("span_splits"), function() span_splits(x), pieces)
        add(lab("span_splits by"), function() span_splits(x, by = letters[seq_len(n)]),
            data.frame(group = letters[which(s == "span")], spans = pieces))
        add(lab("span_coverage"), function() span_coverage(x),
            data.frame(start = span_start(pieces), end = span_end(pieces), count = rep(1L, length(pieces))))
        add(lab("span_coverage by positions"), function() span_coverage(x, by = list(seq_len(n), integer())),
            data.frame(group = rep(1L, length(pieces)), start = span_start(pieces), end = span_end(pieces),
                       count = rep(1L, length(pieces))))
        if (kind == "ss") {
          keep <- s != "hole"
          add(lab("span_unnest"), function() span_unnest(x),
              data.frame(key = seq_len(n), start = span_start(x), end = span_end(x)))
          add(lab("span_unnest drop"), function() span_unnest(x, on_empty = "drop", with_size = TRUE),
              data.frame(key = seq_len(n)[keep], start = span_start(x)[keep], end = span_end(x)[keep],
                         size = span_size(x)[keep]))
          add(lab("span_by_period"), function() span_by_period(x),
              data.frame(key = which(s == "span"), period = as.POSIXct(rep("2024-03-04", sum(s == "span")), tz = "UTC"),
                         spans = x[s == "span"], length = rep(3600, sum(s == "span"))))
          add(lab("is_spanset"), function() is_spanset(x), TRUE)
        }
      })
    }
  }
  run_table("whole-vector verbs", rows)
})

# ---- constructors ---------------------------------------------------------------

test_that("constructors take operands of every shape", {
  d <- as.Date("2024-03-04")
  # start after end is an empty element; a missing date a missing one
  dates <- list(zero = list(d[0], d[0]), one = list(d, d), na = list(d[c(NA, NA)], d[c(NA, NA)]),
                hole = list(rep(d + 1, 2), rep(d, 2)))
  day <- spanset(t0, t0 + 8 * 3600)
  rows <- list()
  for (shape in names(dates)) {
    a <- dates[[shape]]
    st <- c(zero = "x", one = "span", na = "na", hole = "hole")[[shape]]
    n <- length(a[[1]])
    want <- if (n == 0) one[0] else by_state(rep(list(list(na = na_el, hole = hole, span = day)[[st]]), n), one[0])
    rows[[length(rows) + 1]] <- local({
      a <- a
      list(label = paste("span_recurring", shape),
           call = function() span_recurring("09:00", "17:00", a[[1]], a[[2]], tzone = "UTC"), want = want)
    })
    rows[[length(rows) + 1]] <- local({
      a <- a
      n <- n
      list(label = paste("span_recurring list days", shape),
           call = function() span_recurring("09:00", "17:00", a[[1]], a[[2]], days = rep(list(1:7), n),
                                            except = rep(list(d + 7), n), tzone = "UTC"),
           want = want)
    })
  }
  for (shape in names(shapes$pt)) {
    x <- shapes$pt[[shape]]
    rows[[length(rows) + 1]] <- local({
      x <- x
      list(label = paste("spanset", shape), call = function() spanset(x, x + 60),
           want = by_state(list(na = na_el, span = spanset(t0 + 1800, t0 + 1860))[states(x)], one[0]))
    })
  }
  rows <- c(rows, list(
    list(label = "spanset size 0 with size 1", call = function() spanset(t0[0], t0), want = one[0]),
    list(label = "tzone_is_valid size 0", call = function() tzone_is_valid(character()),
         want = error_of("chronoset_error_arg")),
    list(label = "tzone_is_valid NA", call = function() tzone_is_valid(NA_character_),
         want = error_of("chronoset_error_arg")),
    list(label = "tzone_is_valid size 1", call = function() tzone_is_valid("UTC"), want = TRUE)
  ))
  run_table("constructors", rows)
})

# ---- two operands, element by element ---------------------------------------------

# Sizes recycle by vctrs' rule: equal, or one of them 1 (a size 0 with a size
# 1 gives size 0); anything else is an error.
recycled <- function(nx, ny) {
  if (nx == ny || ny == 1L) nx else if (nx == 1L) ny else NA_integer_
}

binary <- list(
  span_union = list(f = span_union, kinds = c("ss", "ss"), ptype = one[0],
                    rule = function(a, b) if (a == "na" || b == "na") na_el else if (a == "span" || b == "span") one else hole),
  span_intersect = list(f = span_intersect, kinds = c("ss", "ss"), ptype = one[0],
                        rule = function(a, b) if (a == "na" || b == "na") na_el else if (a == "span" && b == "span") one else hole),
  span_setdiff = list(f = span_setdiff, kinds = c("ss", "ss"), ptype = one[0],
                      rule = function(a, b) if (a == "na" || b == "na") na_el else if (a == "span" && b == "hole") one else hole),
  span_symdiff = list(f = span_symdiff, kinds = c("ss", "ss"), ptype = one[0],
                      rule = function(a, b) if (a == "na" || b == "na") na_el else if ((a == "span") != (b == "span")) one else hole),
  # a span within itself leaves its two ends, as the complement keeps them
  span_complement_within = list(f = function(x, y) span_complement(x, within = y), kinds = c("ss", "ss"),
                                ptype = one[0],
                                rule = function(a, b) {
                                  if (a == "na" || b == "na") na_el else if (b == "hole") hole else
                                    if (a == "hole") one else span_union(spanset(t0, t0), spanset(t0 + 3600, t0 + 3600))
                                }),
  span_within = list(f = span_within, kinds = c("ss", "ss"), ptype = logical(),
                     rule = function(a, b) if (a == "na" || b == "na") NA else a == "span" && b == "span"),
  span_within_pt = list(f = span_within, kinds = c("pt", "ss"), ptype = logical(),
                        rule = function(a, b) if (a == "na" || b == "na") NA else b == "span"),
  span_overlaps = list(f = function(x, y) span_overlaps(x, y, bounds = "()"), kinds = c("ss", "ss"), ptype = logical(),
                       rule = function(a, b) if (a == "na" || b == "na") NA else a == "span" && b == "span"),
  span_distance = list(f = span_distance, kinds = c("ss", "ss"), ptype = double(),
                       rule = function(a, b) if (a == "span" && b == "span") 0 else NA_real_),
  span_distance_pt = list(f = span_distance, kinds = c("pt", "ss"), ptype = double(),
                          rule = function(a, b) if (a == "span" && b == "span") 0 else NA_real_),
  # 60 s of schedule after a point inside it; an empty schedule runs out at once
  span_advance = list(f = function(x, y) span_advance(x, 60, y), kinds = c("pt", "ss"), ptype = t0[0],
                      rule = function(a, b) if (a == "span" && b == "span") t0 + 1860 else t0[NA]),
  # no time passes in an empty schedule
  span_elapsed = list(f = function(x, y) span_elapsed(x, x + 600, y), kinds = c("pt", "ss"), ptype = double(),
                      rule = function(a, b) if (a == "na" || b == "na") NA_real_ else if (b == "span") 600 else 0),
  # an empty element has no hull and stands in no relation; the span of "one"
  # equals itself and the point lies during it
  span_relates = list(f = function(x, y) span_relates(x, y, "equals"), kinds = c("ss", "ss"), ptype = logical(),
                      rule = function(a, b) if (a == "na" || b == "na") NA else a == "span" && b == "span"),
  span_relates_pt = list(f = function(x, y) span_relates(x, y, "during"), kinds = c("pt", "ss"), ptype = logical(),
                         rule = function(a, b) if (a == "na" || b == "na") NA else b == "span"),
  span_strictly_before = list(f = span_strictly_before, kinds = c("ss", "ss"), ptype = logical(),
                              rule = function(a, b) if (a == "na" || b == "na") NA else FALSE),
  span_strictly_after = list(f = span_strictly_after, kinds = c("pt", "ss"), ptype = logical(),
                             rule = function(a, b) if (a == "na" || b == "na") NA else FALSE),
  span_not_extend_right = list(f = span_not_extend_right, kinds = c("ss", "ss"), ptype = logical(),
                               rule = function(a, b) if (a == "na" || b == "na") NA else a == "span" && b == "span"),
  span_not_extend_left = list(f = span_not_extend_left, kinds = c("pt", "ss"), ptype = logical(),
                              rule = function(a, b) if (a == "na" || b == "na") NA else b == "span"),
  span_adjacent = list(f = span_adjacent, kinds = c("ss", "ss"), ptype = logical(),
                       rule = function(a, b) if (a == "na" || b == "na") NA else FALSE)
)

test_that("two-operand verbs recycle every pair of shapes and give the documented values", {
  rows <- list()
  for (verb in names(binary)) {
    v <- binary[[verb]]
    for (sx in names(shapes[[v$kinds[1]]])) for (sy in names(shapes[[v$kinds[2]]])) {
      x <- shapes[[v$kinds[1]]][[sx]]
      y <- shapes[[v$kinds[2]]][[sy]]
      n <- recycled(length(x), length(y))
      want <- if (is.na(n)) error_of("vctrs_error_incompatible_size") else {
        a <- rep_len(states(x), n)
        b <- rep_len(states(y), n)
        by_state(Map(v$rule, a, b), v$ptype)
      }
      rows[[length(rows) + 1]] <- local({
        x <- x
        y <- y
        list(label = paste(verb, sx, sy), call = bind(v$f, x, y), want = want)
      })
    }
  }
  run_table("two-operand verbs", rows)
})

# ---- joins --------------------------------------------------------------------------

# Key forms for sides of n and m elements: `x`, `y` as passed, `gx`, `gy` what
# makes two keys equal. "apart" has every key on one side only; "na" keys are
# all missing, and a missing key equals a missing key; "positions" adds an
# empty group on both sides.
key_forms <- function(n, m) {
  list(
    none = list(x = NULL, y = NULL, gx = rep(1L, n), gy = rep(1L, m)),
    chr = list(x = letters[seq_len(n)], y = letters[seq_len(m)], gx = letters[seq_len(n)], gy = letters[seq_len(m)]),
    apart = list(x = letters[seq_len(n)], y = LETTERS[seq_len(m)], gx = letters[seq_len(n)], gy = LETTERS[seq_len(m)]),
    int = list(x = seq_len(n), y = seq_len(m), gx = seq_len(n), gy = seq_len(m)),
    na = list(x = rep(NA_character_, n), y = rep(NA_character_, m), gx = rep(1L, n), gy = rep(1L, m)),
    positions = list(x = list(seq_len(n), integer()), y = list(seq_len(m), integer()), gx = rep(1L, n),
                     gy = rep(1L, m))
  )
}

# Which pairs match. Shapes hold at most one element with spans, and the one
# of each side overlaps that of the other (a point lies inside the span), so
# a span pair matches every type of overlap join, and the nearest join at
# distance 0 in "any" direction but neither before nor after.
# `spans(kn, kh)` narrows that for the kinds of the two sides: a span and an
# instant are not equal, an instant contains no span, and an instant shares
# no time for a `min_overlap`.
pair_matches <- function(sn, sh, gn, gh, join, kinds = c("ss", "ss")) {
  span_pair <- is.null(join$spans) || join$spans(kinds[1], kinds[2])
  m <- outer(sn == "span", sh == "span", `&`) & span_pair
  if (isTRUE(join$equals)) m <- m | outer(sn == "hole", sh == "hole", `&`)
  m & outer(gn, gh, `==`)
}

join_frame <- function(m, keep, first = FALSE, distance = FALSE, self = FALSE) {
  nd <- integer()
  hs <- integer()
  for (i in seq_len(nrow(m))) {
    j <- which(m[i, ])
    if (self) j <- j[j > i]
    if (first) j <- head(j, 1)
    if (length(j)) {
      nd <- c(nd, rep(i, length(j)))
      hs <- c(hs, j)
    } else if (keep) {
      nd <- c(nd, i)
      hs <- c(hs, NA_integer_)
    }
  }
  df <- data.frame(needles = nd, haystack = hs)
  if (distance) df$distance <- replace(rep(0, length(hs)), is.na(hs), NA_real_)
  df
}

joins <- list(
  locate_any = list(f = span_locate_overlaps, out = "locate"),
  locate_equals_drop = list(f = function(...) span_locate_overlaps(..., type = "equals", no_match = "drop"),
                            out = "locate", equals = TRUE, keep = FALSE, spans = `==`),
  locate_first = list(f = function(...) span_locate_overlaps(..., multiple = "first"), out = "locate", first = TRUE),
  locate_within_gap = list(f = function(...) span_locate_overlaps(..., max_gap = 60), out = "locate"),
  count_any = list(f = span_count_overlaps, out = "count"),
  count_equals = list(f = function(...) span_count_overlaps(..., type = "equals"), out = "count", equals = TRUE,
                      spans = `==`),
  # with a min_overlap, two empty elements are no longer equal
  count_equals_min = list(f = function(...) span_count_overlaps(..., type = "equals", min_overlap = 1), out = "count",
                          spans = function(a, b) a == "ss" && b == "ss"),
  detect_any = list(f = span_detect_overlaps, out = "detect"),
  detect_contains = list(f = function(...) span_detect_overlaps(..., type = "contains", min_overlap = 60),
                         out = "detect", spans = function(a, b) a == "ss" && b == "ss"),
  # by relation: the span of "one" equals itself, the point lies during it;
  # empty elements have no hull and match nothing, not even each other
  locate_relates = list(f = function(...) span_locate_relates(..., type = "equals"), out = "locate", spans = `==`),
  locate_relates_first = list(f = function(...) span_locate_relates(..., type = "during", multiple = "first"),
                              out = "locate", first = TRUE, spans = function(a, b) a == "pt" && b == "ss"),
  count_relates = list(f = function(...) span_count_relates(..., type = "contains"), out = "count",
                       spans = function(a, b) a == "ss" && b == "pt"),
  detect_relates = list(f = function(...) span_detect_relates(..., type = "equals"), out = "detect", spans = `==`),
  nearest_any = list(f = span_locate_nearest, out = "nearest"),
  nearest_before = list(f = function(...) span_locate_nearest(..., direction = "before"), out = "nearest",
                        spans = function(a, b) FALSE),
  nearest_after_first = list(f = function(...) span_locate_nearest(..., direction = "after", multiple = "first"),
                             out = "nearest", spans = function(a, b) FALSE),
  nearest_any_last_drop = list(f = function(...) span_locate_nearest(..., multiple = "last", no_match = "drop"),
                               out = "nearest", keep = FALSE),
  nearest_any_one = list(f = function(...) span_locate_nearest(..., multiple = "any", max_distance = 60),
                         out = "nearest")
)

# Counts and detection give NA for a missing needle.
join_want <- function(join, m, sn, self = FALSE) {
  keep <- !isFALSE(join$keep)
  switch(join$out,
    locate = join_frame(m, keep, isTRUE(join$first), self = self),
    nearest = join_frame(m, keep, distance = TRUE),
    count = replace(as.integer(rowSums(m)), sn == "na", NA_integer_),
    detect = replace(rowSums(m) > 0, sn == "na", NA)
  )
}

join_rows <- function(needle_kinds, haystack_kinds) {
  rows <- list()
  for (jn in names(joins)) {
    j <- joins[[jn]]
    for (kn in needle_kinds) for (kh in haystack_kinds) {
      # the overlap joins read points as instants on either side; the nearest
      # join takes points as needles only
      if (kh == "pt" && j$out == "nearest") next
      for (sn in names(shapes[[kn]])) for (sh in names(shapes[[kh]])) {
        x <- shapes[[kn]][[sn]]
        y <- shapes[[kh]][[sh]]
        keys <- key_forms(length(x), length(y))
        for (k in names(keys)) {
          key <- keys[[k]]
          m <- pair_matches(states(x), states(y), key$gx, key$gy, j, c(kn, kh))
          rows[[length(rows) + 1]] <- local({
            x <- x
            y <- y
            key <- key
            list(label = paste(jn, kn, sn, kh, sh, "keys", k),
                 call = bind(j$f, x, y, needles_by = key$x, haystack_by = key$y),
                 want = join_want(j, m, states(x)))
          })
        }
      }
    }
  }
  rows
}

test_that("a keyed nearest join with an empty haystack gives NA rows (it crashed)", {
  # Two needle keys against a haystack of none: the key groups of the empty
  # side read as no grouping at all, and the per-group sort read past them.
  for (direction in c("any", "before", "after")) {
    for (needles in list(t0 + c(0, 60), spanset(t0 + c(0, 60), t0 + c(30, 90)))) {
      expect_identical(
        span_locate_nearest(needles, one[0], direction = direction, needles_by = c("a", "b"),
                            haystack_by = character(0)),
        data.frame(needles = 1:2, haystack = NA_integer_, distance = NA_real_))
    }
  }
})

test_that("a group count far above the elements costs no table per group (it took 16 GB)", {
  # Ids index per-group tables, so 2^31 - 1 groups over a few elements once
  # allocated and zeroed offsets for every one of them.
  many <- .Machine$integer.max
  x <- spanset(t0 + c(0, 20, 7200), t0 + c(30, 90, 7260))
  rec <- function(v) list(v)
  call <- function(routine, ...) do.call(getFromNamespace(routine, "chronoset"), c(...))
  # the same groups, numbered densely and spread over the whole range
  dense <- list(c(1L, 2L, 2L), c(2L, 2L, 3L), 3L)
  sparse <- list(c(1L, many - 1L, many - 1L), c(many - 1L, many - 1L, many), many)
  for (routine in c("spanset_spanset_locate_overlaps_by_cpp", "spanset_spanset_count_overlaps_by_cpp")) {
    str <- if (grepl("locate", routine)) list("any", "[]", "all", TRUE) else list("any", "[]")
    expect_identical(call(routine, rec(x), rec(x), sparse, str), call(routine, rec(x), rec(x), dense, str))
  }
  nearest <- list("before", Inf, "all", TRUE)
  expect_identical(call("spanset_spanset_locate_nearest_by_cpp", rec(x), rec(x), sparse, nearest),
                   call("spanset_spanset_locate_nearest_by_cpp", rec(x), rec(x), dense, nearest))
  expect_identical(call("point_spanset_locate_nearest_by_cpp", list(as.double(t0) + 100), rec(x[0]),
                        list(many, integer(), many), nearest),
                   data.frame(needles = 1L, haystack = NA_integer_, distance = NA_real_))
  self <- list("any", "[]")
  expect_identical(call("spanset_count_overlaps_self_cpp", rec(x), list(c(many, many, 1L), many), self),
                   c(1L, 1L, 0L))
})

test_that("joins give the documented rows for every pair of shapes and every form of keys", {
  run_table("joins between span sets", join_rows("ss", "ss"))
  run_table("joins with points", join_rows("pt", c("ss", "pt")))
})

test_that("self-joins give the documented rows for every shape and form of keys", {
  rows <- list()
  self_joins <- joins[c("locate_any", "locate_equals_drop", "locate_first", "locate_within_gap", "count_any",
                        "count_equals", "count_equals_min", "detect_any", "locate_relates", "count_relates",
                        "detect_relates")]
  for (jn in names(self_joins)) {
    j <- self_joins[[jn]]
    for (kind in c("ss", "pt")) for (sn in names(shapes[[kind]])) {
      x <- shapes[[kind]][[sn]]
      n <- length(x)
      # "same" puts every element in one key group, where the empty ones pair
      keys <- list(none = list(x = NULL, g = rep(1L, n)), chr = list(x = letters[seq_len(n)], g = seq_len(n)),
                   same = list(x = rep("k", n), g = rep(1L, n)),
                   positions = list(x = list(seq_len(n), integer()), g = rep(1L, n)))
      for (k in names(keys)) {
        m <- pair_matches(states(x), states(x), keys[[k]]$g, keys[[k]]$g, j, c(kind, kind))
        diag(m) <- FALSE
        rows[[length(rows) + 1]] <- local({
          x <- x
          key <- keys[[k]]
          list(label = paste("self", jn, kind, sn, "keys", k), call = bind(j$f, x, needles_by = key$x),
               want = join_want(j, m, states(x), self = TRUE))
        })
      }
    }
  }
  run_table("self-joins", rows)
})

test_that("the table reaches every exported verb", {
  # Verbs are named in the calls of the table above; one not named there has
  # no row for the shapes of this file.
  code <- sub("#.*", "", readLines(test_path("test-empty-sides.R")))
  exported <- getNamespaceExports("chronoset")
  missing <- exported[!vapply(exported, function(f) any(grepl(paste0("\\b", f, "\\b"), code)), logical(1))]
  expect_identical(sort(missing), character())
  expect_gt(calls_made$n, 0L)
})
