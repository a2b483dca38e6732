E <- numeric(0)

test_that("union joins what meets and copies a lone side as stored", {
  check_pair_table("spanset_spanset_union_cpp", list(
    list(c(1, 5), c(5, 9), c(1, 9)),
    list(c(1, 2), c(3, 4), c(1, 2, 3, 4)),
    list(c(3, 4), c(1, 2), c(1, 2, 3, 4)),
    list(c(3, 3), c(1, 5), c(1, 5)),
    list(c(7, 7), c(1, 5), c(1, 5, 7, 7)),
    list(c(-Inf, 0), c(0, Inf), c(-Inf, Inf)),
    list(c(1, 2, 4, 6), c(2, 4, 8, 9), c(1, 6, 8, 9)),
    # touching spans inside one side are joined once the sides meet ...
    list(c(1, 2, 2, 3), c(10, 11), c(1, 3, 10, 11)),
    # ... but not when the other side is empty
    list(E, c(1, 2, 2, 3), c(1, 2, 2, 3)),
    list(c(1, 2, 2, 3), E, c(1, 2, 2, 3)),
    list(E, E, E),
    list(NA, E, NA),
    list(E, NA, NA)
  ))
})

test_that("intersection keeps meetings of zero length only under closed bounds", {
  # x, y, closed, open
  rows <- list(
    list(c(1, 5), c(5, 9), c(5, 5), E),
    list(c(3, 3), c(1, 5), c(3, 3), E),
    list(c(1, 5), c(2, 3), c(2, 3), c(2, 3)),
    list(c(1, 5), c(6, 9), E, E),
    list(c(1, 3, 5, 7), c(2, 6), c(2, 3, 5, 6), c(2, 3, 5, 6)),
    list(c(0, 5, 7, 9), c(5, 7), c(5, 5, 7, 7), E),
    list(c(-Inf, Inf), c(1, 1, 2, 3), c(1, 1, 2, 3), c(2, 3)),
    # where two x spans touch at the end of a y span, the point is reported once
    list(c(1, 5, 5, 8), c(3, 5), c(3, 5), c(3, 5)),
    list(c(1, 5, 5, 8), c(0, 10), c(1, 5, 5, 8), c(1, 5, 5, 8)),
    list(E, c(1, 2), E, E),
    list(c(1, 2, 3, 4), E, E, E),
    list(NA, E, NA, NA),
    list(E, NA, NA, NA)
  )
  check_pair_table("spanset_spanset_intersect_cpp", lapply(rows, `[`, c(1, 2, 3)), "[]")
  check_pair_table("spanset_spanset_intersect_cpp", lapply(rows, `[`, c(1, 2, 4)), "()")
})

test_that("only the exact bounds string \"[]\" is closed, and only its first element counts", {
  f <- cpp("intvl_intvl_intersect_cpp")
  closed <- S(c(5, 5))
  open <- S(E)
  for (b in list("[]", c("[]", "()"))) expect_identical(f(1, 4, 5, 4, b), closed)
  for (b in list("()", "[)", "", " []", "[ ]", NA_character_, c("()", "[]"))) {
    expect_identical(f(1, 4, 5, 4, b), open)
  }
})

test_that("set difference keeps the ends of what y removes", {
  check_pair_table("spanset_spanset_setdiff_cpp", list(
    list(c(1, 10), c(3, 4), c(1, 3, 4, 10)),
    list(c(1, 10), c(1, 10), E),
    list(c(1, 10), c(0, 5), c(5, 10)),
    list(c(1, 10), c(5, 12), c(1, 5)),
    list(c(1, 10), c(10, 20), c(1, 10)),
    list(c(1, 10), c(-5, 1), c(1, 10)),
    list(c(-Inf, Inf), c(0, 1), c(-Inf, 0, 1, Inf)),
    list(c(1, 3, 5, 7), c(2, 6), c(1, 2, 6, 7)),
    list(c(1, 10), c(2, 3, 5, 6), c(1, 2, 3, 5, 6, 10)),
    # one y span covering the end of one x span and the start of the next
    list(c(1, 5, 6, 10), c(4, 7), c(1, 4, 7, 10)),
    list(E, c(1, 2), E),
    list(c(1, 2, 2, 3, 4, 4), E, c(1, 2, 2, 3, 4, 4)),
    list(NA, E, NA),
    list(E, NA, NA)
  ))
})

test_that("set difference keeps the lone-pair instant rule to one span against one", {
  check_pair_table("spanset_spanset_setdiff_cpp", list(
    # x = one span, y = one span
    list(c(1, 10), c(5, 5), c(1, 10)),
    list(c(5, 5), c(0, 10), E),
    list(c(5, 5), c(5, 10), c(5, 5)),
    list(c(5, 5), c(10, 20), c(5, 5)),
    # more spans on either side: instants of x go, instants of y cut
    list(c(1, 10), c(5, 5, 20, 30), c(1, 5, 5, 10)),
    list(c(5, 5), c(10, 20, 30, 40), E),
    list(c(5, 5, 7, 9), c(20, 30), c(7, 9)),
    list(c(1, 10), c(1, 1, 10, 10), c(1, 10))
  ))
  # The choice follows the span counts, not the operand kinds: an interval
  # always counts as one span.
  d <- function(kinds) cpp(sprintf("%s_setdiff_cpp", kinds))
  instant <- list(5, 0)
  expect_identical(do.call(d("intvl_spanset"), c(instant, unname(S(c(10, 20))))), S(c(5, 5)))
  expect_identical(do.call(d("intvl_spanset"), c(instant, unname(S(c(10, 20, 30, 40))))), S(E))
  expect_identical(do.call(d("spanset_intvl"), c(unname(S(c(1, 10))), instant)), S(c(1, 10)))
  expect_identical(do.call(d("spanset_intvl"), c(unname(S(c(1, 10, 20, 30))), instant)),
                   S(c(1, 5, 5, 10, 20, 30)))
  expect_identical(d("intvl_intvl")(5, 0, 10, 10), S(c(5, 5)))
})

test_that("intervals take part as their normalised span", {
  # start 10, span -4 is [6, 10]; opposite infinities are the whole line
  expect_identical(cpp("intvl_intvl_union_cpp")(10, -4, 0, 1), S(c(0, 1, 6, 10)))
  expect_identical(cpp("intvl_intvl_setdiff_cpp")(Inf, -Inf, 0, 1), S(c(-Inf, 0, 1, Inf)))
  expect_identical(with_rec(function(...) cpp("spanset_intvl_intersect_cpp")(..., 10, -4, "()"),
                            S(c(0, 7, 9, 20))),
                   S(c(6, 7, 9, 10)))
})

test_that("a zero-length operand gives a zero-length record whatever the other holds", {
  operand <- list(spanset = function(n) unname(do.call(S, rep(list(c(1, 2)), n))),
                  intvl = function(n) list(rep(1, n), rep(1, n)))
  for (r in pair_routines) {
    parts <- strsplit(r, "_")[[1]]
    f <- cpp(paste0(r, "_cpp"))
    extra <- if (parts[3] == "intersect") list("[]") else list()
    for (lens in list(c(0, 5), c(5, 0), c(0, 1), c(1, 0), c(0, 0))) {
      got <- do.call(f, c(operand[[parts[1]]](lens[1]), operand[[parts[2]]](lens[2]), extra))
      expect_identical(got, S(), label = sprintf("%s on lengths %d, %d", r, lens[1], lens[2]))
    }
  }
  expect_identical(with_rec(cpp("spanset_complement_cpp"), S()), S())
  expect_identical(with_rec(cpp("spanset_sift_cpp"), S()), S())
  for (h in c("hole", "inf", "x")) {
    expect_identical(with_rec(cpp("spanset_invert_cpp"), S(), h), S())
  }
  expect_identical(cpp("intvl_complement_cpp")(numeric(0), numeric(0)), S())
  expect_identical(cpp("intvl_sift_cpp")(numeric(0), numeric(0)), S())
  expect_identical(cpp("intvl_invert_cpp")(numeric(0), numeric(0), "inf"), S())
})

test_that("a recycled NA operand makes every element NA, empty ones included", {
  others <- S(E, c(1, 2), c(1, 2, 3, 4), NA)
  all_na <- S(NA, NA, NA, NA)
  for (op in c("union", "setdiff", "intersect")) {
    extra <- if (op == "intersect") list("[]") else list()
    f <- cpp(sprintf("spanset_spanset_%s_cpp", op))
    expect_identical(do.call(f, c(unname(S(NA)), unname(others), extra)), all_na)
    expect_identical(do.call(f, c(unname(others), unname(S(NA)), extra)), all_na)
    g <- cpp(sprintf("intvl_spanset_%s_cpp", op))
    expect_identical(do.call(g, c(list(NA_real_, 1), unname(others), extra)), all_na)
    expect_identical(do.call(g, c(list(1, NaN), unname(others), extra)), all_na)
  }
})

test_that("a recycled element with several spans meets every element of the other side", {
  x <- S(c(0, 2, 4, 6, 8, 10))
  y <- S(c(1, 9), E, c(2, 4), c(5, 5))
  setdiff_xy <- do.call(cpp("spanset_spanset_setdiff_cpp"), c(unname(x), unname(y)))
  expect_identical(setdiff_xy, S(c(0, 1, 9, 10), c(0, 2, 4, 6, 8, 10), c(0, 2, 4, 6, 8, 10),
                                 c(0, 2, 4, 5, 5, 6, 8, 10)))
  setdiff_yx <- do.call(cpp("spanset_spanset_setdiff_cpp"), c(unname(y), unname(x)))
  # [2, 4] only touches x, so it stays whole
  expect_identical(setdiff_yx, S(c(2, 4, 6, 8), E, c(2, 4), E))
})

test_that("complement keeps span ends and turns lone instants into the whole line", {
  check_unary_table("spanset_complement_cpp", list(
    list(c(1, 2), c(-Inf, 1, 2, Inf)),
    list(c(-Inf, 0), c(0, Inf)),
    list(c(0, Inf), c(-Inf, 0)),
    list(c(-Inf, Inf), E),
    list(c(3, 3), c(-Inf, Inf)),
    list(E, c(-Inf, Inf)),
    list(NA, NA),
    list(c(1, 2, 4, 5), c(-Inf, 1, 2, 4, 5, Inf)),
    list(c(-Inf, 1, 4, Inf), c(1, 4)),
    # an instant among other spans leaves a cut, touching spans an instant gap
    list(c(1, 1, 5, 6), c(-Inf, 1, 1, 5, 6, Inf)),
    list(c(1, 5, 5, 8), c(-Inf, 1, 5, 5, 8, Inf))
  ))
  expect_identical(cpp("intvl_complement_cpp")(c(10, 3, NA, -Inf), c(-4, 0, 1, Inf)),
                   S(c(-Inf, 6, 10, Inf), c(-Inf, Inf), NA, E))
})

test_that("invert gives the gaps, and on_hole decides only what a hole becomes", {
  rows <- list(
    list(c(1, 2, 4, 5, 7, 9), c(2, 4, 5, 7)),
    list(c(1, 5, 5, 8), c(5, 5)),
    list(c(1, 5), E),
    list(NA, NA)
  )
  hole <- list(hole = E, inf = c(-Inf, Inf), other = NA, "NA" = NA, "Hole" = NA)
  for (h in names(hole)) {
    on_hole <- if (h == "NA") NA_character_ else h
    check_unary_table("spanset_invert_cpp", c(rows, list(list(E, hole[[h]]))), on_hole)
    expect_identical(cpp("intvl_invert_cpp")(c(1, NA, 5), c(2, 1, NaN), on_hole),
                     S(E, NA, NA))
  }
})

test_that("sift drops instants and never joins what is left", {
  check_unary_table("spanset_sift_cpp", list(
    list(c(1, 1, 2, 3, 4, 4), c(2, 3)),
    list(c(1, 1), E),
    list(c(5, 5, 6, 6), E),
    list(c(1, 2, 2, 3), c(1, 2, 2, 3)),
    list(E, E),
    list(NA, NA)
  ))
  expect_identical(cpp("intvl_sift_cpp")(c(1, 10, Inf, 0, NA), c(0, -4, Inf, Inf, 1)),
                   S(E, c(6, 10), E, c(0, Inf), NA))
})

test_that("no routine modifies its arguments", {
  start <- structure(c(1, 5, NA), class = c("POSIXct", "POSIXt"), tzone = "UTC",
                     names = c("a", "b", "c"))
  span <- c(2, -1, 3)
  rec <- S(c(1, 2, 3, 4), E, NA)
  on_hole <- "hole"
  deep <- function(v) unserialize(serialize(v, NULL))
  saved <- deep(list(start, span, rec, on_hole))
  with_rec(cpp("spanset_intvl_union_cpp"), rec, start, span)
  with_rec(cpp("spanset_intvl_setdiff_cpp"), rec, start, span)
  do.call(cpp("intvl_spanset_intersect_cpp"), c(list(start, span), unname(rec), "[]"))
  cpp("intvl_intvl_union_cpp")(start, span, start[1], span[1])
  cpp("intvl_complement_cpp")(start, span)
  cpp("intvl_sift_cpp")(start, span)
  with_rec(cpp("spanset_complement_cpp"), rec)
  with_rec(cpp("spanset_invert_cpp"), rec, on_hole)
  expect_identical(list(start, span, rec, on_hole), saved)
})
