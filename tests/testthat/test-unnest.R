# Unnesting span sets and intervals into a data frame of one row per span.

# The data frame as as.data.frame() would make it from the named columns.
frame <- function(key, start, end, size = NULL, tz = "UTC") {
  cols <- list(key = as.double(key), start = P(start, tz), end = P(end, tz))
  if (!is.null(size)) cols$size <- as.integer(size)
  as.data.frame(cols)
}

unnest <- function(rec, tz = "UTC", on_empty = "drop", with_size = FALSE) {
  cpp("spanset_unnest_cpp")(rec$size, rec$starts, rec$ends, tz, on_empty, with_size)
}

test_that("span sets unnest by the rows table, for every on_empty and with_size", {
  rec <- S(c(1, 2, 3, 4), numeric(0), NA, c(-Inf, Inf), c(7, 7))
  dropped <- list(key = c(1, 1, 3, 4, 5), start = c(1, 3, NA, -Inf, 7), end = c(2, 4, NA, Inf, 7),
                  size = c(2, 2, NA, 1, 1))
  kept <- list(key = c(1, 1, 2, 3, 4, 5), start = c(1, 3, NA, NA, -Inf, 7),
               end = c(2, 4, NA, NA, Inf, 7), size = c(2, 2, 0, NA, 1, 1))
  cases <- list(
    list(on_empty = "drop", rows = dropped),
    list(on_empty = "Drop", rows = kept),
    list(on_empty = "drop ", rows = kept),
    list(on_empty = "keep", rows = kept),
    list(on_empty = NA_character_, rows = kept)
  )
  for (case in cases) {
    r <- case$rows
    for (with_size in c(FALSE, TRUE)) {
      expect_identical(
        unnest(rec, on_empty = case$on_empty, with_size = with_size),
        frame(r$key, r$start, r$end, if (with_size) r$size),
        info = paste(case$on_empty, with_size)
      )
    }
  }
})

test_that("NA-only, empty-only and zero-length inputs", {
  expect_identical(unnest(S(NA, NA, NA), with_size = TRUE), frame(1:3, rep(NA, 3), rep(NA, 3), rep(NA, 3)))
  expect_identical(unnest(S(numeric(0), numeric(0)), on_empty = "drop"), frame(numeric(0), numeric(0), numeric(0)))
  for (tz in c("UTC", "")) {
    expect_identical(unnest(S(), tz = tz), frame(numeric(0), numeric(0), numeric(0), tz = tz))
    expect_identical(unnest(S(), tz = tz, with_size = TRUE),
                     frame(numeric(0), numeric(0), numeric(0), integer(0), tz = tz))
    expect_identical(cpp("intvl_unnest_cpp")(numeric(0), numeric(0), tz, "keep", TRUE),
                     frame(numeric(0), numeric(0), numeric(0), integer(0), tz = tz))
  }
})

test_that("intervals unnest to one row each, normalised, whatever on_empty says", {
  start <- c(10, 10, NA, -Inf, Inf, 5)
  span <- c(-4, NaN, 1, Inf, -Inf, 0)
  want <- frame(1:6, c(6, NA, NA, -Inf, -Inf, 5), c(10, NA, NA, Inf, Inf, 5), c(1, NA, NA, 1, 1, 1))
  for (on_empty in c("drop", "keep")) {
    expect_identical(cpp("intvl_unnest_cpp")(start, span, "UTC", on_empty, TRUE), want)
    expect_identical(cpp("intvl_unnest_cpp")(start, span, "UTC", on_empty, FALSE), want[1:3])
  }
})

test_that("the columns and attributes are exactly those of the format", {
  df <- unnest(S(c(1, 2), NA), tz = "Europe/Paris", with_size = TRUE)
  expect_identical(names(df), c("key", "start", "end", "size"))
  expect_identical(typeof(df$key), "double")
  expect_null(attributes(df$key))
  expect_null(attributes(df$size))
  for (col in list(df$start, df$end)) {
    expect_identical(attributes(col), list(class = c("POSIXct", "POSIXt"), tzone = "Europe/Paris"))
  }
  # Default row names, stored compactly.
  expect_identical(.row_names_info(df, 0L), c(NA_integer_, -2L))
  expect_identical(attr(df, "row.names"), 1:2)
  # Usable as any data frame.
  expect_identical(nrow(rbind(df, df)), 4L)
})

test_that("a long vector unnests in order across interrupt polls", {
  n <- 20000
  kind <- rep_len(1:4, n)  # two spans, empty, NA, one span
  size <- c(2L, 0L, NA, 1L)[kind]
  starts <- lapply(seq_len(n), function(i) switch(kind[i], i + c(0, 0.5), numeric(0), NULL, -i - 0.5))
  ends <- lapply(seq_len(n), function(i) switch(kind[i], i + c(0.25, 0.75), numeric(0), NULL, 0.25 - i))
  rec <- list(size = size, starts = starts, ends = ends)
  rows <- ifelse(is.na(size), 1L, pmax(size, 1L))  # empty elements kept
  bound <- function(l) unlist(Map(function(v, k) if (length(v)) v else rep(NA_real_, k), l, rows))
  want <- frame(rep(seq_len(n), rows), bound(rec$starts), bound(rec$ends), rep(size, rows))
  expect_identical(unnest(rec, on_empty = "keep", with_size = TRUE), want)

  dropped <- unnest(rec, on_empty = "drop")
  expect_identical(nrow(dropped), nrow(want) - sum(size == 0, na.rm = TRUE))
  expect_false(any(dropped$key %in% which(size == 0)))
})

test_that("unnest leaves its inputs alone", {
  r <- dressed_record()
  st <- structure(c(1, 2), class = c("POSIXct", "POSIXt"), tzone = "UTC")
  plain <- c(1, 2)
  before <- deep_copy(list(r, st, plain))
  unnest(r, with_size = TRUE)
  unnest(r, on_empty = "keep")
  cpp("intvl_unnest_cpp")(st, plain, "UTC", "drop", TRUE)
  cpp("intvl_unnest_cpp")(plain, plain, "UTC", "drop", FALSE)
  expect_identical(list(r, st, plain), before)
})

test_that("malformed input is refused before anything is built", {
  # A size that overstates the data would otherwise ask for a huge table.
  expect_error(unnest(list(size = c(1L, .Machine$integer.max), starts = list(1, 2), ends = list(1, 2))),
               "`starts[[2]]` has 1 value but `size[2]` is 2147483647.", fixed = TRUE)
  expect_error(unnest(list(size = 1L, starts = list(1), ends = list())),
               "`ends` has 0 elements but `size` has 1.", fixed = TRUE)
  expect_error(unnest(list(size = -3L, starts = list(1), ends = list(1))), "`size[1]` is -3", fixed = TRUE)
  expect_error(cpp("intvl_unnest_cpp")(c(1, 2, 3), c(1, 2), "UTC", "drop", TRUE),
               "`span` has 2 values but `start` has 3.", fixed = TRUE)
  expect_error(cpp("spanset_unnest_cpp")(1L, list(1), list(1), "UTC", character(0), TRUE),
               "Expecting a single string value")
})
