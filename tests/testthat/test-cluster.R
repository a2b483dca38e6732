# Work shared out to two worker processes gives what one process gives.

# Elements of one or two spans (instants among them), spans reaching to -Inf
# or Inf, empty and missing elements, in random order.
cluster_fixture <- function(n, seed) {
  withr::local_seed(seed)
  s <- sample(1e5, n, replace = TRUE)
  x <- span_union(
    spanset(.POSIXct(s, "UTC"), .POSIXct(s + sample(0:2000, n, replace = TRUE), "UTC")),
    spanset(.POSIXct(s + 3000, "UTC"), .POSIXct(s + 3000 + sample(0:400, n, replace = TRUE), "UTC"))
  )
  odd <- sample(n, 40)
  x[odd[1:10]] <- NA
  x[odd[11:20]] <- span_setdiff(x[odd[11:20]], x[odd[11:20]])
  x[odd[21:30]] <- spanset(.POSIXct(-Inf, "UTC"), .POSIXct(s[odd[21:30]], "UTC"))
  x[odd[31:40]] <- spanset(.POSIXct(s[odd[31:40]], "UTC"), .POSIXct(Inf, "UTC"))
  x
}

test_that("element-wise verbs by chunks of rows", {
  skip_on_cran()
  cl <- test_cluster()
  x <- cluster_fixture(3001, 1)
  y <- cluster_fixture(3001, 2)
  for (verb in list(span_union, span_intersect, span_setdiff, span_overlaps)) {
    expect_identical(by_rows(cl, verb, x, y), verb(x, y))
  }
})

test_that("squash by group over partitions of the keys, missing keys included", {
  skip_on_cran()
  cl <- test_cluster()
  x <- cluster_fixture(3000, 3)
  withr::local_seed(4)
  keys <- list(
    strings = sample(c(letters, "B", "a b", NA), 3000, replace = TRUE),
    numbers = sample(c(-2.5, 0, 1e6, NA), 3000, replace = TRUE),
    # fewer keys than workers
    one = rep(7L, 3000)
  )
  for (key in keys) {
    expect_identical(squash_by_keys(cl, x, key), span_squash_by(x, key, keys = TRUE))
  }
})

test_that("a squash of partial squashes is the squash of the whole", {
  skip_on_cran()
  cl <- test_cluster()
  x <- cluster_fixture(3000, 5)
  expect_identical(squash_in_parts(cl, x, na_rm = TRUE), span_squash(x, na_rm = TRUE))
  expect_identical(squash_in_parts(cl, x), span_squash(x))
  # a missing element in either part makes the whole missing
  expect_identical(squash_in_parts(cl, c(x[1:10], NA)), span_squash(c(x[1:10], NA)))
})

test_that("an overlap join over partitions of time finds every pair once", {
  skip_on_cran()
  cl <- test_cluster()
  needles <- cluster_fixture(2500, 6)
  haystack <- cluster_fixture(3000, 7)
  args <- list(
    list(),
    list(bounds = "()"),
    list(no_match = "drop"),
    list(multiple = "first"),
    list(multiple = "last", no_match = "drop")
  )
  for (a in args) {
    want <- do.call(span_locate_overlaps, c(list(needles, haystack), a))
    expect_identical(do.call(join_by_time, c(list(cl, needles, haystack), a)), want)
  }
  # long needles reach past their partition's upper break into the margin
  long <- spanset(.POSIXct(c(10, 60000), "UTC"), .POSIXct(c(99000, 61000), "UTC"))
  expect_identical(join_by_time(cl, c(needles, long), haystack), span_locate_overlaps(c(needles, long), haystack))
})

test_that("the same squash runs on future's cluster plan", {
  skip_on_cran()
  skip_if_not_installed("future")
  skip_if_not_installed("future.apply")
  cl <- test_cluster()
  old <- future::plan(future::cluster, workers = cl)
  on.exit(future::plan(old))
  x <- cluster_fixture(3000, 8)
  expect_identical(squash_in_parts_future(x, 2), span_squash(x))
})
