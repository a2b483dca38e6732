# How the call wrappers convert R arguments, and the messages of what they
# refuse.

test_that("sizes, lists and strings are converted the way R users expect", {
  sift <- cpp("spanset_sift_cpp")
  # A double size vector is coerced to integer.
  expect_identical(sift(c(1, 0), list(c(1), numeric()), list(c(2), numeric())), S(c(1, 2), numeric(0)))
  # Anything else where a list is expected goes through as.list().
  expect_identical(sift(c(1, 1), c(1, 5), c(2, 6)), S(c(1, 2), c(5, 6)))
  expect_error(sift(1L, "a", list(1)), "`starts[[1]]` must be a double vector, not of type character.",
               fixed = TRUE)

  inter <- cpp("intvl_intvl_intersect_cpp")
  # A longer string argument is read by its first element.
  expect_identical(inter(1, 4, 5, 4, c("[]", "()")), S(c(5, 5)))
  expect_identical(inter(1, 4, 5, 4, c("()", "[]")), S(numeric(0)))
})

test_that("flags take one value, and NA reads as TRUE", {
  squash <- cpp("range_squash_cpp")
  expect_identical(squash(c(NA, 1), c(1, 2), NA), S(c(1, 2)))
  expect_identical(squash(c(NA, 1), c(1, 2), FALSE), S(NA))
  expect_identical(squash(c(NA, 1), c(1, 2), 1L), S(c(1, 2)))
  expect_error(squash(1, 2, c(TRUE, FALSE)), "Expecting a single value: [extent=2].", fixed = TRUE)
})

test_that("a string argument must be a character vector with an element", {
  inter <- cpp("intvl_intvl_intersect_cpp")
  expect_error(inter(1, 1, 1, 1, character()),
               "Expecting a single string value: [type=character; extent=0].", fixed = TRUE)
  expect_error(inter(1, 1, 1, 1, 1L),
               "Expecting a single string value: [type=integer; extent=1].", fixed = TRUE)
})

test_that("only registered routines can be called", {
  expect_error(.Call("spanset_sift_cpp", 1L, list(1), list(2), PACKAGE = "chronoset"))
  expect_true(all(startsWith(names(getDLLRegisteredRoutines("chronoset")$.Call), "_chronoset_")))
  expect_length(getDLLRegisteredRoutines("chronoset")$.Call, 52)
})
