# Random valid inputs on a coarse grid (shared ends, touching spans, instants,
# infinities, NA and empty elements) against the plain R references.

test_that("every routine equals the reference, with every length rule", {
  set.seed(20240611)
  n <- 300
  data <- list(
    spanset = list(x = rand_els(n), y = rand_els(n)),
    one = list(x = rand_one(n), y = rand_one(n)),
    point = list(x = rand_instants(n))
  )
  # Which data each routine's x and y draw from.
  pairings <- list(
    c("spanset", "spanset", "spanset", "spanset"),
    c("spanset", "intvl", "spanset", "one"),
    c("spanset", "intvl_flip", "spanset", "one"),
    c("intvl", "spanset", "one", "spanset"),
    c("intvl_flip", "intvl", "one", "one"),
    c("point", "spanset", "point", "spanset"),
    c("point", "intvl_flip", "point", "one")
  )
  lengths <- list(c(n, n), c(1, n), c(n, 1), c(1, 1), c(0, n), c(n, 0))
  for (rel in c("within", "overlaps")) {
    for (p in pairings) {
      if (p[1] == "point" && rel != "within") next
      for (len in lengths) {
        xs <- head(data[[p[3]]]$x, len[1])
        ys <- head(data[[p[4]]]$y, len[2])
        for (b in c("[]", "()")) {
          expect_identical(relate_as(rel, p[1], p[2], xs, ys, b),
                           ref_relate(rel, xs, ys, b == "[]"),
                           label = paste(rel, p[1], p[2], b, paste(len, collapse = "x")))
        }
      }
    }
  }
})

test_that("overlaps is symmetric in its operands", {
  set.seed(7)
  n <- 400
  xs <- rand_els(n, max_spans = 4)
  ys <- rand_els(n, max_spans = 4)
  y1 <- rand_one(n)
  for (b in c("[]", "()")) {
    ab <- relate_as("overlaps", "spanset", "spanset", xs, ys, b)
    expect_identical(relate_as("overlaps", "spanset", "spanset", ys, xs, b), ab)
    expect_identical(relate_as("overlaps", "intvl", "spanset", y1, xs, b),
                     relate_as("overlaps", "spanset", "intvl", xs, y1, b))
    expect_identical(relate_as("overlaps", "intvl", "intvl", rev(y1), y1, b),
                     relate_as("overlaps", "intvl", "intvl", y1, rev(y1), b))
  }
})

test_that("the one-span shortcut answers as the full scan does", {
  set.seed(99)
  n <- 400
  finite <- c(-2, 0:8)
  xs <- rand_one(n, grid = finite)
  ys <- rand_one(n, grid = finite)
  # A far instant after the one span forces the scan without changing the
  # answer: no span of the other side reaches it.
  pad <- function(els) lapply(els, function(e) if (is_na_el(e)) e else c(e, 100, 100))
  for (b in c("[]", "()")) {
    for (rel in c("within", "overlaps")) {
      fast <- relate_as(rel, "intvl", "intvl", xs, ys, b)
      expect_identical(relate_as(rel, "spanset", "spanset", xs, ys, b), fast)
      expect_identical(relate_as(rel, "spanset", "intvl", xs, ys, b), fast)
      expect_identical(relate_as(rel, "intvl", "spanset", xs, ys, b), fast)
      expect_identical(relate_as(rel, "spanset", "spanset", xs, pad(ys), b), fast)
      expect_identical(relate_as(rel, "intvl", "spanset", xs, pad(ys), b), fast)
    }
    expect_identical(relate_as("overlaps", "spanset", "intvl", pad(xs), ys, b),
                     relate_as("overlaps", "intvl", "intvl", xs, ys, b))
    ps <- rand_instants(n, grid = finite)
    expect_identical(relate_as("within", "point", "spanset", ps, pad(ys), b),
                     relate_as("within", "point", "intvl", ps, ys, b))
  }
})

test_that("long interval pairs answer as their span-set forms do", {
  set.seed(31)
  n <- 9000
  xs <- rand_one(n)
  ys <- rand_one(n)
  for (rel in c("within", "overlaps")) {
    for (b in c("[]", "()")) {
      expect_identical(relate_as(rel, "intvl_flip", "intvl", xs, ys, b),
                       relate_as(rel, "spanset", "spanset", xs, ys, b),
                       label = paste(rel, b))
    }
  }
})
