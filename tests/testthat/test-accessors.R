# Starts, ends, instants and lengths read back out of span sets and intervals.

# NA, empty, two spans, an instant, spans reaching both infinities.
rec <- S(c(10, 20, 30, 40), numeric(0), NA, c(5, 5), c(-Inf, 0, 3, Inf))

test_that("span-set bounds, points and lengths, element by element", {
  for (tz in c("UTC", "", "America/New_York")) {
    expect_identical(cpp("spanset_start_cpp")(rec$size, rec$starts, tz),
                     P(c(10, NA, NA, 5, -Inf), tz))
    expect_identical(cpp("spanset_end_cpp")(rec$size, rec$ends, tz),
                     P(c(40, NA, NA, 5, Inf), tz))
    expect_identical(cpp("spanset_points_cpp")(rec$size, rec$starts, tz),
                     list(P(c(10, 30), tz), P(numeric(0), tz), P(NA, tz), P(5, tz), P(c(-Inf, 3), tz)))
  }
  expect_identical(with_rec(cpp("spanset_length_cpp"), rec), c(20, 0, NA, 0, Inf))
  expect_identical(with_rec(cpp("spanset_lengths_cpp"), rec),
                   list(c(10, 10), 0, NA_real_, 0, c(Inf, Inf)))
})

test_that("a length is summed span by span in stored order", {
  # Summed from the last span first, 1e16 + 1 + 1 would round back to 1e16.
  r <- S(c(0, 1, 2, 3, 4, 4 + 1e16))
  expect_identical(with_rec(cpp("spanset_length_cpp"), r), 1e16 + 2)
  expect_identical(with_rec(cpp("spanset_lengths_cpp"), r), list(c(1, 1, 1e16)))
})

test_that("interval bounds come from the normalised span", {
  cases <- data.frame(
    start = c(100, 100, 100, NA, 100, NaN, -Inf, Inf, 100, 100),
    span = c(50, -50, -0, 1, NaN, 1, Inf, -Inf, Inf, -Inf),
    lo = c(100, 50, 100, NA, NA, NA, -Inf, -Inf, 100, -Inf),
    hi = c(150, 100, 100, NA, NA, NA, Inf, Inf, Inf, 100)
  )
  expect_identical(cpp("intvl_start_cpp")(cases$start, cases$span, "UTC"), P(cases$lo))
  expect_identical(cpp("intvl_end_cpp")(cases$start, cases$span, "UTC"), P(cases$hi))
})

test_that("zero-length inputs give zero-length results of the same shape", {
  e <- S()
  for (tz in c("UTC", "")) {
    expect_identical(cpp("spanset_start_cpp")(e$size, e$starts, tz), P(numeric(0), tz))
    expect_identical(cpp("spanset_end_cpp")(e$size, e$ends, tz), P(numeric(0), tz))
    expect_identical(cpp("intvl_start_cpp")(numeric(0), numeric(0), tz), P(numeric(0), tz))
    expect_identical(cpp("intvl_end_cpp")(numeric(0), numeric(0), tz), P(numeric(0), tz))
    expect_identical(cpp("spanset_points_cpp")(e$size, e$starts, tz), list())
  }
  expect_identical(with_rec(cpp("spanset_length_cpp"), e), numeric(0))
  expect_identical(with_rec(cpp("spanset_lengths_cpp"), e), list())
})

test_that("the time zone is stored with its bytes and encoding as given", {
  tz <- iconv("Am\u00e9rique/Somewhere", "UTF-8", "latin1")
  expect_identical(Encoding(tz), "latin1")
  results <- c(
    list(cpp("spanset_start_cpp")(rec$size, rec$starts, tz),
         cpp("intvl_end_cpp")(1, 1, tz)),
    cpp("spanset_points_cpp")(rec$size, rec$starts, tz)
  )
  for (x in results) {
    expect_identical(names(attributes(x)), c("class", "tzone"))
    expect_identical(Encoding(attr(x, "tzone")), "latin1")
    expect_identical(charToRaw(attr(x, "tzone")), charToRaw(tz))
  }
  na_tz <- cpp("spanset_start_cpp")(rec$size, rec$starts, NA_character_)
  expect_identical(attr(na_tz, "tzone"), NA_character_)
  # A longer vector is judged by its first element.
  expect_identical(cpp("intvl_start_cpp")(1, 1, c("UTC", "GMT")), P(1))
})

test_that("no accessor changes its inputs, attributes included", {
  r <- dressed_record()
  st <- structure(c(100, NA, 5), class = c("POSIXct", "POSIXt"), tzone = "Europe/Paris", names = c("a", "b", "c"))
  plain_st <- c(100, NA, 5)  # a double without a class must stay without one
  sp <- structure(c(-50, 1, 0), units = "secs")
  before <- deep_copy(list(r, st, plain_st, sp))

  pts <- cpp("spanset_points_cpp")(r$size, r$starts, "UTC")
  cpp("spanset_start_cpp")(r$size, r$starts, "UTC")
  cpp("spanset_end_cpp")(r$size, r$ends, "UTC")
  with_rec(cpp("spanset_length_cpp"), r)
  with_rec(cpp("spanset_lengths_cpp"), r)
  for (s in list(st, plain_st)) {
    cpp("intvl_start_cpp")(s, sp, "UTC")
    cpp("intvl_end_cpp")(s, sp, "UTC")
  }

  expect_identical(list(r, st, plain_st, sp), before)
  # The points are copies: no names or other attributes of the input leak in.
  expect_identical(pts[[1]], P(c(10, 30)))
})

test_that("malformed records are refused with the argument named", {
  start <- cpp("spanset_start_cpp")
  end <- cpp("spanset_end_cpp")
  points <- cpp("spanset_points_cpp")
  len <- cpp("spanset_length_cpp")
  lens <- cpp("spanset_lengths_cpp")

  expect_error(start(c(1L, 1L), list(1), "UTC"), "`starts` has 1 element but `size` has 2.", fixed = TRUE)
  expect_error(end(c(1L, 1L), list(1), "UTC"), "`ends` has 1 element but `size` has 2.", fixed = TRUE)
  expect_error(points(c(1L, 1L), list(1), "UTC"), "`starts` has 1 element", fixed = TRUE)
  expect_error(len(1L, list(1), list()), "`ends` has 0 elements but `size` has 1.", fixed = TRUE)

  expect_error(end(c(0L, -2L), list(numeric(0), 1), "UTC"), "`size[2]` is -2", fixed = TRUE)
  expect_error(lens(-1L, list(1), list(1)), "`size[1]` is -1", fixed = TRUE)

  # Claimed sizes larger than the data would be read past its end.
  expect_error(end(3L, list(c(1, 2)), "UTC"), "`ends[[1]]` has 2 values but `size[1]` is 3.", fixed = TRUE)
  expect_error(points(3L, list(c(1, 2)), "UTC"), "`starts[[1]]` has 2 values", fixed = TRUE)
  expect_error(len(2L, list(c(1, 2)), list(3)), "`ends[[1]]` has 1 value but `size[1]` is 2.", fixed = TRUE)

  expect_error(start(1L, list(1L), "UTC"), "`starts[[1]]` must be a double vector, not of type integer.", fixed = TRUE)
  expect_error(start(0L, list(NULL), "UTC"), "`starts[[1]]` must be a double vector, not of type NULL.", fixed = TRUE)
  expect_error(lens(1L, list(1), list("a")), "`ends[[1]]` must be a double vector", fixed = TRUE)

  expect_error(cpp("intvl_start_cpp")(c(1, 2), 1, "UTC"), "`span` has 1 value but `start` has 2.", fixed = TRUE)
  expect_error(start(1L, list(1), character(0)), "Expecting a single string value")
})
