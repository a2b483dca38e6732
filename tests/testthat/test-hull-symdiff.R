# span_hull(), span_symdiff() and span_complement(x, within =): the identities
# that define them on random span sets of every shape, a few cases that pin
# down ends and instants, and agreement with ivs and IRanges.

identity_n <- 3000

rand_ss <- function(n = identity_n) new_spanset_record(do.call(S, rand_set_elements(n)), "UTC")

# lubridate intervals from the shared generator: NA, NaN, infinite and
# negative lengths, which the routines read as the normalised span.
rand_interval <- function(n = identity_n) {
  iv <- rand_intvl(n)
  lubridate::interval(.POSIXct(iv$start, "UTC"), .POSIXct(iv$start + iv$span, "UTC"))
}

# The time of an interval vector as a span set, by the conversion the verbs
# do not use.
as_set <- function(x) if (is_spanset(x)) x else as_spanset(x)

expect_same_elements <- function(got, want, label) {
  g <- unS(rec_of(got))
  w <- unS(rec_of(want))
  bad <- which(!vapply(seq_along(w), function(i) identical(g[[i]], w[[i]]), logical(1)))
  expect(length(g) == length(w) && length(bad) == 0,
         sprintf("%s differs on %d of %d elements; first at %d: got %s, want %s", label, length(bad),
                 length(w), bad[1], paste(deparse(g[[bad[1]]]), collapse = ""),
                 paste(deparse(w[[bad[1]]]), collapse = "")))
}

# ---- the identities -----------------------------------------------------------------

test_that("span_symdiff() is the union of the two differences, for every pairing", {
  skip_if_not_installed("lubridate")
  set.seed(2027)
  sets <- list(spanset = rand_ss(), interval = rand_interval())
  for (xk in names(sets)) for (yk in names(sets)) {
    x <- sets[[xk]]
    y <- sets[[yk]][sample.int(identity_n)]
    want <- span_union(span_setdiff(x, y), span_setdiff(y, x))
    expect_same_elements(span_symdiff(x, y), want, paste("symdiff", xk, yk))
    expect_same_elements(span_symdiff(y, x), want, paste("symdiff commuted", xk, yk))
  }
  # recycled from size 1 on either side, an element with every kind of end
  x <- sets$spanset
  one <- SS(c(-Inf, -Inf, 0, 2, 2, 2, 5, 5, 7, 9, 12, Inf))
  expect_same_elements(span_symdiff(x, one), span_union(span_setdiff(x, one), span_setdiff(one, x)), "size 1 right")
  expect_same_elements(span_symdiff(one, x), span_union(span_setdiff(one, x), span_setdiff(x, one)), "size 1 left")
})

test_that("span_complement(x, within) is the complement cut to the window, for every pairing", {
  skip_if_not_installed("lubridate")
  set.seed(2028)
  sets <- list(spanset = rand_ss(), interval = rand_interval())
  for (xk in names(sets)) for (wk in names(sets)) {
    x <- sets[[xk]]
    w <- sets[[wk]][sample.int(identity_n)]
    got <- span_complement(x, within = w)
    expect_same_elements(got, span_intersect(span_complement(x), w), paste("within", xk, wk))
    # The difference w - x differs only in instants (see the cases below), so
    # the time of positive length is the same.
    expect_same_elements(span_sift(got), span_sift(span_setdiff(w, x)), paste("sifted against setdiff", xk, wk))
  }
  x <- sets$spanset
  expect_same_elements(span_complement(x, within = SS(c(-Inf, Inf))), span_complement(x), "whole line window")
  expect_same_elements(span_complement(SS(c(-Inf, -Inf, 3, 3)), within = x), span_union(x, x), "instants only")
})

test_that("span_hull() runs from the first start to the last end", {
  skip_if_not_installed("lubridate")
  set.seed(2029)
  x <- rand_ss()
  size <- span_size(x)
  starts <- span_start(x)
  ends <- span_end(x)
  want <- spanset(starts, ends)
  want[size %in% 0L] <- x[size %in% 0L]
  expect_same_elements(span_hull(x), want, "hull")
  # an interval is its own hull
  iv <- rand_interval()
  expect_same_elements(span_hull(iv), as_set(iv), "interval hull")
  # the hull less the gaps is the element again where it starts and ends
  # with time of positive length
  s <- span_sift(x)
  expect_same_elements(span_setdiff(span_hull(s), span_invert(s)), span_union(s, s), "hull less gaps")
})

# ---- ends and instants -----------------------------------------------------------------

test_that("ends and instants follow the closed reading", {
  # The complement within a window keeps the ends of x's spans that the
  # difference window - x leaves out where x covers the window up to them; at
  # an open end the difference keeps an instant of the window that x covers.
  cases <- list(
    # x, y, symdiff(x, y), complement(x, within = y), setdiff(y, x)
    list("touching spans join", c(0, 5), c(5, 10), c(0, 10), c(5, 10), c(5, 10)),
    list("equal spans", c(0, 10), c(0, 10), numeric(), c(0, 0, 10, 10), numeric()),
    list("shared start", c(0, 10), c(0, 4), c(4, 10), c(0, 0), numeric()),
    list("nested", c(0, 10), c(3, 4), c(0, 3, 4, 10), numeric(), numeric()),
    list("window around", c(3, 4), c(0, 10), c(0, 3, 4, 10), c(0, 3, 4, 10), c(0, 3, 4, 10)),
    list("instant inside", c(0, 10), c(3, 3), c(0, 10), numeric(), numeric()),
    list("instant at an end", c(0, 10), c(10, 10), c(0, 10), c(10, 10), c(10, 10)),
    list("instant on both", c(3, 3), c(3, 3), c(3, 3), c(3, 3), c(3, 3)),
    list("instant beside a span", c(3, 3), c(0, 2), c(0, 2, 3, 3), c(0, 2), c(0, 2)),
    list("empty", numeric(), c(1, 2), c(1, 2), c(1, 2), c(1, 2)),
    list("open end", c(-Inf, 5), c(-Inf, Inf), c(5, Inf), c(5, Inf), c(5, Inf)),
    list("instant at -Inf", c(-Inf, -Inf), c(-Inf, 0), c(-Inf, 0), c(-Inf, 0), c(-Inf, 0)),
    list("window at an open end", c(-Inf, 0), c(-Inf, -Inf, 0, 0), c(-Inf, 0), c(0, 0), c(-Inf, -Inf, 0, 0)),
    list("whole line", c(-Inf, Inf), c(-Inf, Inf), numeric(), numeric(), numeric())
  )
  for (cs in cases) {
    x <- SS(cs[[2]])
    y <- SS(cs[[3]])
    expect_identical(unS(rec_of(span_symdiff(x, y))), list(cs[[4]]), label = paste("symdiff:", cs[[1]]))
    expect_identical(unS(rec_of(span_complement(x, within = y))), list(cs[[5]]), label = paste("within:", cs[[1]]))
    expect_identical(unS(rec_of(span_setdiff(y, x))), list(cs[[6]]), label = paste("setdiff:", cs[[1]]))
  }
})

test_that("missing and empty elements, sizes and zones", {
  x <- SS(NA, numeric(), c(0, 5), c(0, 5), tzone = "Asia/Tokyo")
  y <- SS(c(1, 2), NA, numeric(), c(1, 2, 4, 8))
  expect_identical(unS(rec_of(span_symdiff(x, y))), list(NA, NA, c(0, 5), c(0, 1, 2, 4, 5, 8)))
  expect_identical(unS(rec_of(span_complement(x, within = y))), list(NA, NA, numeric(), c(5, 8)))
  expect_identical(unS(rec_of(span_hull(SS(NA, numeric(), c(0, 1, 2, 2, 5, 9))))), list(NA, numeric(), c(0, 9)))
  # the result is in x's zone, or y's when x is in local time
  expect_identical(attr(span_symdiff(x, y), "tzone"), "Asia/Tokyo")
  expect_identical(attr(span_complement(y[1], within = x), "tzone"), "UTC")
  expect_identical(attr(span_hull(x), "tzone"), "Asia/Tokyo")
  local_x <- SS(c(0, 5), tzone = "")
  expect_identical(attr(span_complement(local_x, within = x), "tzone"), "Asia/Tokyo")
  expect_identical(length(span_symdiff(x[0], y[1])), 0L)
  expect_identical(length(span_complement(x[1], within = y[0])), 0L)
  # `within = NULL` is the plain complement
  expect_identical(span_complement(x, within = NULL), span_complement(x))
})

test_that("bad operands are refused with the verb's argument names", {
  x <- SS(c(0, 5), c(1, 2), c(3, 4))
  expect_refusal(span_complement(x, within = x[1:2]), "Can't recycle `x` (size 3) to match `within` (size 2).",
                 class = "vctrs_error_incompatible_size")
  expect_refusal(span_symdiff(x, x[1:2]), "Can't recycle `x` (size 3) to match `y` (size 2).",
                 class = "vctrs_error_incompatible_size")
  expect_refusal(span_complement(x, within = 1:3), "`within` must be a span set or an interval vector")
  expect_refusal(span_complement(x, within = Sys.time()), "`within` must be a span set")
  expect_refusal(span_symdiff(x, "a"), "`y` must be a span set")
  expect_refusal(span_hull(list()), "`x` must be a span set")
  expect_refusal(span_symdiff(x), "`y` is absent")
  # a malformed record is named by the argument it came in
  bad <- x
  attr(bad, "names") <- NULL
  bad <- vctrs::`field<-`(x, "start", c(0, NA, 3))
  expect_refusal(span_complement(x, within = bad), "`within` is a malformed span set")
  expect_refusal(span_complement(bad, within = x), "`x` is a malformed span set")
  expect_refusal(span_hull(bad), "`x` is a malformed span set")
  expect_refusal(span_symdiff(x, bad), "`y` is a malformed span set")
})

# ---- the peers ----------------------------------------------------------------------------
#
# Random elements of whole seconds on a small grid, so that starts tie, spans
# touch and nest: k spans from 2k sorted draws, without the spans of length 0
# that neither peer holds.
peer_elements <- function(n, grid = 0:20) {
  lapply(seq_len(n), function(i) {
    k <- sample(0:4, 1, prob = c(1, 3, 3, 2, 1))
    v <- sort(sample(grid, 2 * k, replace = TRUE))
    s <- v[seq_len(k) * 2 - 1]
    e <- v[seq_len(k) * 2]
    list(s = s[s < e], e = e[s < e])
  })
}
peer_ss <- function(els) new_spanset_record(do.call(S, lapply(els, function(el) ref_spans(el$s, el$e))), "UTC")
# Spans joined where they overlap or touch, as an element in normal form.
joined <- function(s, e) {
  o <- order(s, e)
  s <- s[o]
  e <- e[o]
  out_s <- out_e <- numeric()
  for (j in seq_along(s)) {
    if (length(out_e) && s[j] <= out_e[length(out_e)]) {
      out_e[length(out_e)] <- max(out_e[length(out_e)], e[j])
    } else {
      out_s <- c(out_s, s[j])
      out_e <- c(out_e, e[j])
    }
  }
  ref_spans(out_s, out_e)
}
ours <- function(v) lapply(unS(rec_of(v)), as.numeric)

# ivs holds half-open intervals [a, b). A closed span [a, b] of positive
# length covers the same time up to its end points, so each peer result
# [a, b) is read back as [a, b] and joined where it touches; ivs' verbs take
# a whole vector, so they run on one element's spans at a time.
test_that("hull, symdiff and complement within a window agree with ivs", {
  skip_if_not_installed("ivs")
  set.seed(77)
  n <- 400
  xe <- peer_elements(n)
  ye <- peer_elements(n)
  win <- lapply(seq_len(n), function(i) sort(sample(0:20, 2)))
  win <- lapply(win, function(w) if (w[1] == w[2]) c(w[1], w[1] + 1) else w)
  x <- peer_ss(xe)
  y <- peer_ss(ye)
  w <- spanset(.POSIXct(vapply(win, `[`, 1, 1), "UTC"), .POSIXct(vapply(win, `[`, 1, 2), "UTC"))
  back <- function(r) joined(ivs::iv_start(r), ivs::iv_end(r))
  iv_of <- function(el) ivs::iv(el$s, el$e)
  theirs_sym <- Map(function(a, b) back(ivs::iv_set_symmetric_difference(iv_of(a), iv_of(b))), xe, ye)
  expect_identical(ours(span_symdiff(x, y)), theirs_sym)
  theirs_hull <- lapply(xe, function(a) if (length(a$s)) back(ivs::iv_span(iv_of(a))) else numeric())
  expect_identical(ours(span_hull(x)), theirs_hull)
  # pairwise, as ivs spans two vectors
  one <- xe[lengths(lapply(xe, `[[`, "s")) == 1L]
  two <- rev(one)
  theirs_pair <- Map(function(a, b) back(ivs::iv_pairwise_span(iv_of(a), iv_of(b))), one, two)
  expect_identical(ours(span_hull(span_union(peer_ss(one), peer_ss(two)))), theirs_pair)
  # the complement within the window less the instants where x reaches its ends
  theirs_comp <- Map(function(a, wi) back(ivs::iv_set_complement(iv_of(a), lower = wi[1], upper = wi[2])), xe, win)
  expect_identical(ours(span_sift(span_complement(x, within = w))), theirs_comp)
})

# IRanges holds closed ranges of whole numbers, [start, end] covering the
# integers start to end, width end - start + 1. A span [a, b] of whole seconds
# maps to the range of the one-second cells [a, a + 1), ..., [b - 1, b): start
# a, end b - 1, width b - a; a result range maps back to [start, end + 1].
# range() and gaps() of an IRangesList work element by element, as ours do.
test_that("hull, symdiff and complement within a window agree with IRanges", {
  skip_if_not_installed("IRanges")
  # Looked up rather than named with `::`: a Bioconductor package is no
  # declared dependency, and only the peer comparisons use it.
  ir <- function(f) getExportedValue("IRanges", f)
  set.seed(78)
  n <- 400
  xe <- peer_elements(n)
  ye <- peer_elements(n)
  win <- lapply(seq_len(n), function(i) {
    w <- sort(sample(0:20, 2))
    if (w[1] == w[2]) c(w[1], w[1] + 1) else w
  })
  rl <- function(els) ir("IRangesList")(lapply(els, function(el) ir("IRanges")(start = el$s, end = el$e - 1)))
  back <- function(r) lapply(r, function(g) joined(ir("start")(g), ir("end")(g) + 1))
  xr <- rl(xe)
  yr <- rl(ye)
  x <- peer_ss(xe)
  y <- peer_ss(ye)
  # one element at a time: IRanges' list difference of an empty element
  # minus another gives the other's gaps, not nothing
  sym <- function(a, b) ir("union")(ir("setdiff")(a, b), ir("setdiff")(b, a))
  expect_identical(ours(span_symdiff(x, y)), unname(back(Map(sym, as.list(xr), as.list(yr)))))
  expect_identical(ours(span_hull(x)), unname(back(range(xr))))
  lo <- vapply(win, `[`, 1, 1)
  hi <- vapply(win, `[`, 1, 2)
  w <- spanset(.POSIXct(lo, "UTC"), .POSIXct(hi, "UTC"))
  expect_identical(ours(span_sift(span_complement(x, within = w))),
                   unname(back(ir("gaps")(xr, start = lo, end = hi - 1))))
})
