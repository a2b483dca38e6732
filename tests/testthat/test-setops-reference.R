# Native results against the plain R reference in helper-setops.R, on random
# valid inputs: NA and empty elements, instants, touching and infinite spans.

kinds <- c("spanset", "intvl")

pair_ops <- list(
  union = list(routine = "union", bounds = list(), ref = ref_union),
  intersect_closed = list(routine = "intersect", bounds = list("[]"),
                          ref = function(x, y) ref_intersect(x, y, closed = TRUE)),
  intersect_open = list(routine = "intersect", bounds = list("()"),
                        ref = function(x, y) ref_intersect(x, y, closed = FALSE)),
  setdiff = list(routine = "setdiff", bounds = list(), ref = ref_setdiff)
)

test_that("union, intersection and difference match the reference in every pairing", {
  set.seed(20240611)
  n <- 300
  # Equal lengths, then each side recycled.
  shapes <- list(c(n, n), c(1, n), c(n, 1))
  for (name in names(pair_ops)) {
    op <- pair_ops[[name]]
    for (xk in kinds) for (yk in kinds) for (shape in shapes) {
      x <- rand_operand(xk, shape[1])
      y <- rand_operand(yk, shape[2])
      f <- cpp(sprintf("%s_%s_%s_cpp", xk, yk, op$routine))
      got <- do.call(f, c(x$args, y$args, op$bounds))
      want <- ref_pairwise(op$ref, x$elements, y$elements)
      label <- sprintf("%s %s/%s %dx%d", name, xk, yk, shape[1], shape[2])
      expect_record_elements(got, want, x = x$elements, y = y$elements, case = label)
    }
  }
})

test_that("complement, invert and sift match the reference", {
  set.seed(20240612)
  n <- 400
  for (kind in kinds) {
    x <- rand_operand(kind, n)
    run <- function(routine, ...) do.call(cpp(sprintf("%s_%s_cpp", kind, routine)),
                                          c(x$args, list(...)))
    expect_record_elements(run("complement"), lapply(x$elements, ref_complement),
                           x = x$elements, case = kind)
    expect_record_elements(run("sift"), lapply(x$elements, ref_sift),
                           x = x$elements, case = kind)
    for (on_hole in list("hole", "inf", "none", NA_character_)) {
      expect_record_elements(run("invert", on_hole),
                             lapply(x$elements, ref_invert, on_hole = on_hole),
                             x = x$elements, case = paste(kind, on_hole))
    }
  }
})
