# Each case is x, y, the closed answer and the open answer. A case runs through
# every routine that can take its operands (span sets, intervals written
# forwards and backwards, points), so one row checks up to nine routines.
run_cases <- function(rel, cases) {
  for (cs in cases) {
    for (b in c("[]", "()")) {
      expected <- if (b == "[]") cs[[3]] else cs[[4]]
      expect_all_pairings(rel, list(cs[[1]]), list(cs[[2]]), b, expected,
                          label = deparse(cs[1:2]))
    }
  }
}

test_that("within: instants, shared ends and infinities", {
  run_cases("within", list(
    list(c(1, 5), c(1, 5), TRUE, TRUE),
    list(c(3, 3), c(1, 5), TRUE, TRUE),
    list(c(1, 1), c(1, 5), TRUE, FALSE),
    list(c(5, 5), c(1, 5), TRUE, FALSE),
    list(c(2, 2), c(2, 2), TRUE, FALSE),
    list(c(2, 3), c(2, 2), FALSE, FALSE),
    list(c(0, 2), c(1, 5), FALSE, FALSE),
    list(c(4, 6), c(1, 5), FALSE, FALSE),
    list(c(6, 6), c(1, 5), FALSE, FALSE),
    list(c(3, 4), c(0, 3), FALSE, FALSE),
    list(c(3, 3), c(0, 3), TRUE, FALSE),
    list(c(-Inf, Inf), c(-Inf, Inf), TRUE, TRUE),
    list(c(0, 1), c(-Inf, Inf), TRUE, TRUE),
    list(c(-Inf, Inf), c(0, Inf), FALSE, FALSE),
    list(c(5, Inf), c(0, Inf), TRUE, TRUE),
    list(c(Inf, Inf), c(0, Inf), TRUE, FALSE),
    list(c(-Inf, -Inf), c(-Inf, 0), TRUE, FALSE),
    list(c(Inf, Inf), c(Inf, Inf), TRUE, FALSE)
  ))
})

test_that("within: several spans are matched in one forward pass", {
  run_cases("within", list(
    list(c(1, 2, 3, 4), c(0, 5), TRUE, TRUE),
    list(c(1, 2, 2, 3), c(1, 3), TRUE, TRUE),
    list(c(1, 1, 2, 3), c(1, 5), TRUE, FALSE),
    list(c(1, 2, 6, 7), c(0, 5), FALSE, FALSE),
    list(c(1, 6), c(0, 3, 4, 8), FALSE, FALSE),
    list(c(1, 2, 5, 6), c(0, 3, 4, 8), TRUE, TRUE),
    list(c(7, 7), c(0, 3, 4, 8), TRUE, TRUE),
    list(c(4, 4), c(0, 3, 4, 8), TRUE, FALSE),
    list(c(1, 2, 9, 9), c(0, 3, 4, 8), FALSE, FALSE),
    # A span starting where two spans of y touch is tried against the left one
    # only, even though the right one holds it.
    list(c(3, 4), c(0, 3, 3, 8), FALSE, FALSE),
    list(c(3, 3), c(0, 3, 3, 8), TRUE, FALSE),
    list(c(5, 6), c(0, 3, 3, 8), TRUE, TRUE)
  ))
})

test_that("overlaps: touching, instants, gaps and infinities", {
  run_cases("overlaps", list(
    list(c(1, 3), c(3, 5), TRUE, FALSE),
    list(c(3, 5), c(1, 3), TRUE, FALSE),
    list(c(1, 5), c(2, 3), TRUE, TRUE),
    list(c(1, 2), c(3, 4), FALSE, FALSE),
    list(c(3, 3), c(1, 5), TRUE, FALSE),
    list(c(1, 1), c(1, 5), TRUE, FALSE),
    list(c(2, 2), c(2, 2), TRUE, FALSE),
    list(c(2, 5), c(4, 6), TRUE, TRUE),
    list(c(-Inf, Inf), c(3, 4), TRUE, TRUE),
    list(c(-Inf, Inf), c(3, 3), TRUE, FALSE),
    list(c(-Inf, 0), c(0, Inf), TRUE, FALSE),
    list(c(Inf, Inf), c(0, Inf), TRUE, FALSE),
    list(c(0, 1, 4, 5), c(2, 3), FALSE, FALSE),
    list(c(0, 1, 4, 5), c(2, 4), TRUE, FALSE),
    list(c(0, 1, 4, 5), c(2, 4.5), TRUE, TRUE),
    list(c(0, 1, 4, 5), c(1, 1, 2, 3, 5, 6), TRUE, FALSE),
    list(c(0, 1, 4, 5), c(1.5, 2, 2.5, 3, 4.5, 4.5), TRUE, FALSE),
    list(c(0, 1, 4, 5), c(1.5, 2, 2.5, 3, 4.5, 4.75), TRUE, TRUE),
    list(c(0, 2, 2, 4), c(2, 2), TRUE, FALSE),
    list(c(0, 2, 4, 6), c(2, 4), TRUE, FALSE)
  ))
})

test_that("empty elements give FALSE and NA beats everything", {
  for (rel in c("within", "overlaps")) {
    run_cases(rel, list(
      list(numeric(0), c(0, 5), FALSE, FALSE),
      list(c(0, 5), numeric(0), FALSE, FALSE),
      list(numeric(0), numeric(0), FALSE, FALSE),
      list(NA, numeric(0), NA, NA),
      list(numeric(0), NA, NA, NA),
      list(NA, c(0, 5), NA, NA),
      list(c(1, 1), NA, NA, NA),
      list(NA, NA, NA, NA)
    ))
  }
})

test_that("bounds is closed for exactly \"[]\" and open otherwise", {
  closed <- list("[]", c("[]", "()"))
  open <- list("()", "", NA_character_, "[)", "[] ", "[ ]", c("()", "[]"))
  for (b in c(closed, open)) {
    is_closed <- identical(b[1], "[]")
    lab <- deparse(b)
    expect_identical(relate_as("within", "spanset", "spanset", list(c(1, 1)), list(c(1, 5)), b),
                     is_closed, label = lab)
    expect_identical(relate_as("overlaps", "intvl", "intvl", list(c(1, 3)), list(c(3, 5)), b),
                     is_closed, label = lab)
    expect_identical(relate_as("within", "point", "intvl", list(c(1, 1)), list(c(1, 5)), b),
                     is_closed, label = lab)
  }
})

test_that("a length-one operand is recycled both ways, NA included", {
  ys <- list(c(0, 2, 5, 8), NA, numeric(0), c(1, 1), c(-Inf, 3))
  one <- list(c(1, 1))
  multi <- list(c(0, 1, 6, 7))
  for (rel in c("within", "overlaps")) {
    for (b in c("[]", "()")) {
      closed <- b == "[]"
      for (x1 in list(one, multi)) {
        expect_all_pairings(rel, x1, ys, b, ref_relate(rel, x1, ys, closed))
        expect_all_pairings(rel, ys, x1, b, ref_relate(rel, ys, x1, closed))
      }
      expect_all_pairings(rel, list(NA), ys, b, rep(NA, 5))
      expect_all_pairings(rel, ys, list(NA), b, rep(NA, 5))
      expect_all_pairings(rel, one, multi, b, ref_relate(rel, one, multi, closed))
    }
  }
  # Spot-check the reference on the recycled rows it is trusted with above.
  expect_identical(ref_relate("within", one, ys, FALSE), c(TRUE, NA, FALSE, FALSE, TRUE))
  expect_identical(ref_relate("overlaps", ys, multi, TRUE), c(TRUE, NA, FALSE, TRUE, TRUE))
})

test_that("a zero-length operand gives a zero-length result without reading the other", {
  some <- list(c(0, 5), NA, c(2, 2))
  for (rel in c("within", "overlaps")) {
    for (b in c("[]", "()")) {
      expect_all_pairings(rel, list(), some, b, logical(0))
      expect_all_pairings(rel, some, list(), b, logical(0))
      expect_all_pairings(rel, list(), some[1], b, logical(0))
      expect_all_pairings(rel, list(), list(), b, logical(0))
    }
  }
  # A malformed length-one element is never read when the result is empty.
  bad <- list(size = 1L, starts = list("a"), ends = list(1))
  expect_identical(cpp("spanset_spanset_within_cpp")(bad$size, bad$starts, bad$ends,
                                                     integer(0), list(), list(), "[]"),
                   logical(0))
})

test_that("inputs are left exactly as they were", {
  x <- c(1, 2, NA)
  st <- c(0, 10)
  sp <- c(5, -5)
  rec <- S(c(0, 3), NA, c(1, 2, 4, 5))
  keep <- list(x, st, sp, rec)
  cpp("point_intvl_within_cpp")(x, st[1], sp[1], "[]")
  cpp("intvl_intvl_overlaps_cpp")(st, sp, st, sp, "()")
  with_rec(cpp("spanset_intvl_overlaps_cpp"), rec, x, sp[c(1, 1, 1)], "[]")
  expect_identical(list(x, st, sp, rec), keep)
  expect_null(attributes(x))
})

test_that("malformed operands are R errors naming the argument", {
  ok <- S(c(0, 5), c(1, 2))
  within_ss <- cpp("spanset_spanset_within_cpp")
  overlaps_si <- cpp("spanset_intvl_overlaps_cpp")
  overlaps_is <- cpp("intvl_spanset_overlaps_cpp")
  point_ss <- cpp("point_spanset_within_cpp")
  point_iv <- cpp("point_intvl_within_cpp")
  ii <- cpp("intvl_intvl_within_cpp")

  expect_error(within_ss(c(1L, -1L), list(0, 1), list(1, 2), 1L, list(0), list(9), "[]"),
               "`x_size[2]` is -1", fixed = TRUE)
  expect_error(within_ss(ok$size, ok$starts, ok$ends, c(1L, 1L), list(0, 1), list(1, "2"), "[]"),
               "`y_ends[[2]]` must be a double vector, not of type character", fixed = TRUE)
  expect_error(within_ss(ok$size, ok$starts, ok$ends, 2L, list(0), list(1), "[]"),
               "`y_starts[[1]]` has 1 value but `y_size[1]` is 2.", fixed = TRUE)
  expect_error(overlaps_si(c(1L, 1L), list(0), list(1, 2), 0, 1, "[]"),
               "`x_starts` has 1 element but `x_size` has 2.", fixed = TRUE)
  expect_error(overlaps_si(ok$size, "a", list(1, 2), 0, 1, "[]"),
               "`x_starts` has 1 element but `x_size` has 2.", fixed = TRUE)
  expect_error(overlaps_is(c(0, 1), 1, 1L, list(0), list(1), "[]"),
               "`x_span` has 1 value but `x_start` has 2.", fixed = TRUE)
  expect_error(point_iv(1, c(0, 1), numeric(0), "[]"),
               "`y_span` has 0 values but `y_start` has 2.", fixed = TRUE)
  expect_error(point_ss(1, 1L, list(0L), list(1), "[]"),
               "`y_starts[[1]]` must be a double vector, not of type integer", fixed = TRUE)

  # Lengths that differ with neither being 1 name the length-carrying arguments.
  expect_error(point_ss(c(1, 2, 3), ok$size, ok$starts, ok$ends, "[]"),
               "`x` has 3 elements and `y_size` has 2", fixed = TRUE)
  expect_error(point_iv(c(1, 2, 3), c(0, 1), c(1, 1), "[]"),
               "`x` has 3 elements and `y_start` has 2", fixed = TRUE)
  expect_error(overlaps_si(ok$size, ok$starts, ok$ends, c(0, 1, 2), c(1, 1, 1), "()"),
               "`x_size` has 2 elements and `y_start` has 3", fixed = TRUE)
  expect_error(overlaps_is(c(0, 1, 2), c(1, 1, 1), ok$size, ok$starts, ok$ends, "()"),
               "`x_start` has 3 elements and `y_size` has 2", fixed = TRUE)
  expect_error(ii(c(0, 1, 2), c(1, 1, 1), c(0, 1), c(1, 1), "()"),
               "`x_start` has 3 elements and `y_start` has 2", fixed = TRUE)

  expect_error(ii(0, 1, 0, 1, character(0)), "Expecting a single string value")
  expect_error(ii(0, 1, 0, 1, 1L), "Expecting a single string value")
  expect_error(point_iv(list(1), 0, 1, "[]"), "Not compatible")
})
