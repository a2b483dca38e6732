# Argument errors name the argument and come from the verb the user called.

test_that("choices and flags are checked before any work", {
  x <- SS(c(1, 2))
  expect_snapshot(error = TRUE, {
    span_intersect(x, x, bounds = "[)")
    span_within(x, x, bounds = NA_character_)
    span_overlaps(x, x, bounds = c("[]", "()"))
    span_invert(x, on_hole = "empty")
    span_unnest(x, on_empty = 1)
    span_unnest(x, with_size = "yes")
    span_squash(x, na_rm = NA)
    span_squash_by(x, 1L, na_rm = c(TRUE, FALSE))
    tzone_is_valid(c("UTC", "GMT"))
    tzone_is_valid(NA_character_)
  })
})

test_that("operands of the wrong kind or size are refused", {
  x <- SS(c(1, 2), c(3, 4))
  expect_snapshot(error = TRUE, {
    span_union(x, at("09:00"))
    span_setdiff("09:00", x)
    span_overlaps(at("09:00"), x)
    span_within(x, at("09:00"))
    span_complement(list())
    span_union(x, SS(c(1, 2), c(3, 4), c(5, 6)))
    span_within(.POSIXct(double(), "UTC"), x)
  })
})

test_that("constructors check their inputs", {
  expect_snapshot(error = TRUE, {
    spanset("2024-03-04 09:00", at("10:00"))
    spanset(at("09:00"))
    spanset(end = at("09:00"))
    spanset(at(c("09:00", "10:00")), at(c("09:00", "10:00", "11:00")))
    spanset(at("09:00"), at("10:00"), tzone = 1)
    as_spanset(1709542800)
    as_spanset(logical())
  })
})

test_that("groups must stay inside x", {
  x <- SS(c(1, 2), c(3, 4), NA)
  expect_snapshot(error = TRUE, {
    span_squash_by(x, c("a", "b"))
    span_squash_by(x, list(1:2, c(3L, 4L)))
    span_squash_by(x, list(1, c(2, NA)))
    span_squash_by(x, list(0))
    span_squash_by(x, list(1.5))
    span_squash_by(x, list(1, "2"))
    span_squash_by(x, mean)
  })
})

test_that("intervals are refused where only span sets work, or when malformed", {
  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at("09:00"), at("10:00"))
  # lengths that no longer pair with the starts would be read past
  bad <- lubridate::interval(at(c("09:00", "10:00")), at("11:00"))
  bad@.Data <- 3600
  expect_snapshot(error = TRUE, {
    span_length(iv)
    span_points(iv)
    span_union(iv, bad)
  })
})
