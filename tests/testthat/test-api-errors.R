# Argument errors name the argument and come from the verb the user called.

test_that("choices and flags are checked before any work", {
  x <- SS(c(1, 2))
  expect_refusal(
    span_intersect(x, x, bounds = "[)"),
    '`bounds` must be one of "[]" or "()", not "[)".'
  )
  expect_refusal(
    span_within(x, x, bounds = NA_character_),
    '`bounds` must be one of "[]" or "()", not NA.'
  )
  expect_refusal(
    span_overlaps(x, x, bounds = c("[]", "()")),
    '`bounds` must be one of "[]" or "()", not a character vector of length 2.'
  )
  expect_refusal(
    span_invert(x, on_hole = "empty"),
    '`on_hole` must be one of "hole", "inf" or "na", not "empty".'
  )
  expect_refusal(
    span_unnest(x, on_empty = 1),
    '`on_empty` must be one of "keep" or "drop", not a double vector.'
  )
  expect_refusal(
    span_unnest(x, with_size = "yes"),
    '`with_size` must be TRUE or FALSE, not a character vector.'
  )
  expect_refusal(
    span_squash(x, na_rm = NA),
    '`na_rm` must be TRUE or FALSE, not NA.'
  )
  expect_refusal(
    span_squash_by(x, 1L, na_rm = c(TRUE, FALSE)),
    '`na_rm` must be TRUE or FALSE, not a logical vector of length 2.'
  )
  expect_refusal(
    tzone_is_valid(c("UTC", "GMT")),
    '`tzone` must be a single string, not a character vector of length 2.'
  )
  expect_refusal(
    tzone_is_valid(NA_character_),
    '`tzone` must be a single string, not NA.'
  )
})

test_that("operands of the wrong kind or size are refused", {
  x <- SS(c(1, 2), c(3, 4))
  expect_refusal(
    span_union(x, at("09:00")),
    '`y` must be a span set or an interval vector (lubridate or ivs), not a <POSIXct> object. Turn date-times into instants with `as_spanset()`.'
  )
  expect_refusal(
    span_setdiff("09:00", x),
    '`x` must be a span set or an interval vector (lubridate or ivs), not a character vector. Convert numbers and strings with `as.POSIXct()`, then make span sets with `spanset()` or `as_spanset()`.'
  )
  expect_refusal(
    span_overlaps(at("09:00"), x),
    '`x` must be a span set or an interval vector (lubridate or ivs), not a <POSIXct> object. Turn date-times into instants with `as_spanset()`.'
  )
  expect_refusal(
    span_within(x, at("09:00")),
    '`y` must be a span set or an interval vector (lubridate or ivs), not a <POSIXct> object. Turn date-times into instants with `as_spanset()`.'
  )
  expect_refusal(
    span_complement(list()),
    '`x` must be a span set or an interval vector (lubridate or ivs), not a list.'
  )
  expect_refusal(
    span_union(x, SS(c(1, 2), c(3, 4), c(5, 6))),
    'Can\'t recycle `x` (size 2) to match `y` (size 3).', class = "vctrs_error_incompatible_size"
  )
  expect_refusal(
    span_within(.POSIXct(double(), "UTC"), x),
    'Can\'t recycle `x` (size 0) to match `y` (size 2).', class = "vctrs_error_incompatible_size"
  )
})

test_that("constructors check their inputs", {
  expect_refusal(
    spanset("2024-03-04 09:00", at("10:00")),
    '`start` must be a date-time vector (POSIXct, POSIXlt or Date), not a character vector. Convert numbers and strings with `as.POSIXct()`.'
  )
  expect_refusal(
    spanset(at("09:00")),
    '`end` is absent but `start` is given.'
  )
  expect_refusal(
    spanset(end = at("09:00")),
    '`start` is absent but `end` is given.'
  )
  expect_refusal(
    spanset(at(c("09:00", "10:00")), at(c("09:00", "10:00", "11:00"))),
    'Can\'t recycle `start` (size 2) to match `end` (size 3).', class = "vctrs_error_incompatible_size"
  )
  expect_refusal(
    spanset(at("09:00"), at("10:00"), tzone = 1),
    '`tzone` must be a single string, not a double vector.'
  )
  expect_refusal(
    as_spanset(1709542800),
    '`x` must be a date-time vector, an interval vector (lubridate or ivs) or a span set, not a double vector. Convert numbers and strings with `as.POSIXct()`.'
  )
  expect_refusal(
    as_spanset(logical()),
    '`x` must be a date-time vector, an interval vector (lubridate or ivs) or a span set, not a logical vector.'
  )
})

test_that("groups must stay inside x", {
  x <- SS(c(1, 2), c(3, 4), NA)
  expect_refusal(
    span_squash_by(x, c("a", "b")),
    '`by` must have the size of `x` (3) to group it, not size 2.'
  )
  expect_refusal(
    span_squash_by(x, list(1:2, c(3L, 4L))),
    '`by[[2]][2]` must be a position in `x`, from 1 to 3, not 4.'
  )
  expect_refusal(
    span_squash_by(x, list(1, c(2, NA))),
    '`by[[2]][2]` must be a position in `x`, from 1 to 3, not NA.'
  )
  expect_refusal(
    span_squash_by(x, list(0)),
    '`by[[1]][1]` must be a position in `x`, from 1 to 3, not 0.'
  )
  expect_refusal(
    span_squash_by(x, list(1.5)),
    '`by[[1]][1]` must be a position in `x`, from 1 to 3, not 1.5.'
  )
  expect_refusal(
    span_squash_by(x, list(1, "2")),
    '`by[[2]]` must be a vector of row positions, not a character vector'
  )
  expect_refusal(
    span_squash_by(x, mean),
    '`by` must be a grouping vector, a data frame of grouping columns or a plain list of row positions, not a function.'
  )
})

test_that("intervals are refused where only span sets work, or when malformed", {
  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at("09:00"), at("10:00"))
  # lengths that no longer pair with the starts would be read past
  bad <- lubridate::interval(at(c("09:00", "10:00")), at("11:00"))
  bad@.Data <- 3600
  expect_refusal(
    span_length(iv),
    '`x` must be a span set, not a lubridate Interval. Convert it with `as_spanset()`.'
  )
  expect_refusal(
    span_points(iv),
    '`x` must be a span set, not a lubridate Interval. Convert it with `as_spanset()`.'
  )
  expect_refusal(
    span_union(iv, bad),
    '`y` is a malformed Interval: its starts and lengths do not pair up.'
  )
})

test_that("every exported verb refuses in its own name", {
  x <- SS(c(0, 60))
  d <- as.Date("2024-01-01")
  cases <- alist(
    as_spanset("garbage", tzone = "UTC"), as_spanset(d, tzone = "Nowhere/None"), as_spanset(1i),
    spanset("a", d), as_interval(1), as_iv(1),
    span_by_period(x, "fortnight"), span_by_period(x, tzone = "Nowhere/None"),
    span_complement(1), span_invert(1), span_sift(1),
    span_count_overlaps(x, 1), span_detect_overlaps(x, 1), span_locate_overlaps(x, x, type = "z"),
    span_coverage(x, by = list(3)), span_distance(x, 1),
    span_start(1), span_end(1), span_length(1), span_lengths(1), span_points(1), span_size(1),
    span_filter(x, "soon"), span_pad(x, "soon"), span_shift(x, "soon"),
    span_intersect(x, 1), span_union(x, 1), span_setdiff(x, 1), span_within(x, 1), span_overlaps(x, 1),
    span_locate_nearest(x, 1),
    span_recurring(d, d + 1, "09:00", "17:00", tzone = "Nowhere/None"),
    span_recurring(d, d + 1, "29:00", "17:00"), span_recurring(d, d + 1, "09:00", "17:00", days = 9),
    span_splits(x, by = list(3)), span_squash(1), span_squash_by(x, list(3)),
    span_unnest(1), tzone_is_valid(1), format(x, style = "z")
  )
  for (cs in cases) {
    cnd <- expect_error(eval(cs), label = deparse1(cs))
    expect_identical(conditionCall(cnd)[[1]], cs[[1]], label = deparse1(cs))
  }
})

test_that("messages neither contradict themselves nor blame an argument that fits", {
  d <- as.Date("2024-03-08")
  w <- SS(c(0, 3600))
  cases <- list(
    # text is one of the forms `by` takes: the message names the string
    list(quote(span_advance(at("09:00"), "2 months", w)),
         '`by` must be a number of seconds, a difftime, a lubridate Duration or text such as "30 mins"; "2 months" has no fixed length in seconds.'),
    # a date-time class over values that are not numbers
    list(quote(span_recurring("09:00", "17:00", d, d + 0:2, except = list(structure("x", class = "Date")))),
         "`except[[1]]` must be Dates, or a list of Dates with one vector per row, not a <Date> object stored as a character vector."),
    list(quote(spanset(.POSIXct(NA), .POSIXct(1))),
         "`start` must be a date-time vector (POSIXct, POSIXlt or Date), not a <POSIXct> object stored as a logical vector."),
    # `from` and `to` are one time each; `end` is the size the rows take
    list(quote(span_recurring("09:00", "17:00", d, d + 0:2, except = list(d, NULL))),
         "Can't recycle `except` (size 2) to match `end` (size 3)."),
    list(quote(span_recurring("09:00", "17:00", d, d + 0:2, days = list(1:5, 1:3))),
         "Can't recycle `days` (size 2) to match `end` (size 3).")
  )
  for (cs in cases) {
    cnd <- expect_error(eval(cs[[1]]), class = "rlang_error", label = deparse1(cs[[1]]))
    expect_identical(conditionMessage(cnd), cs[[2]], label = deparse1(cs[[1]]))
  }
})
