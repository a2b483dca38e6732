# Span sets handed back as data frames, lubridate Intervals and ivs intervals.

# One element of every kind a conversion meets; elements 1 to 6 are one span.
convert_fixture <- function(tzone = "Europe/Berlin") {
  SS(
    c(100, 200), c(-Inf, Inf), c(300, Inf), c(-Inf, -Inf), c(Inf, Inf), c(50, 50),
    NA, numeric(0), c(1, 2, 3, 4), c(-Inf, 7),
    tzone = tzone
  )
}

test_that("as.data.frame() unnests, unless data.frame() asks for a column", {
  x <- convert_fixture()
  expect_identical(as.data.frame(x), span_unnest(x))
  expect_identical(as.data.frame(x, on_empty = "drop", with_size = TRUE),
                   span_unnest(x, on_empty = "drop", with_size = TRUE))
  # the ways base R builds data frames from columns keep the span set whole
  df <- data.frame(id = seq_along(x), s = x)
  expect_identical(names(df), c("id", "s"))
  expect_identical(df$s, x)
  expect_identical(cbind(df["id"], t = x)$t, x)
  expect_identical(as.data.frame(list(s = x))$s, x)
  expect_identical(transform(df, u = x)$u, x)
})

test_that("as_interval() gives each span as start and length, and reads back as it was", {
  skip_if_not_installed("lubridate")
  x <- convert_fixture()
  one <- x[1:6]
  iv <- as_interval(one)
  expect_s4_class(iv, "Interval")
  expect_identical(iv@tzone, "Europe/Berlin")
  expect_identical(iv@start, span_start(one))
  # an instant has length 0 even at -Inf or Inf
  expect_identical(iv@.Data, c(100, Inf, Inf, 0, 0, 0))
  expect_identical(as_spanset(iv), one)
  expect_identical(as_interval(x[1]), lubridate::interval(.POSIXct(100, "Europe/Berlin"),
                                                          .POSIXct(200, "Europe/Berlin")))

  na <- as_interval(x, on_misfit = "na")
  expect_identical(is.na(na@start), c(rep(FALSE, 6), rep(TRUE, 4)))
  expect_identical(as_spanset(na), x[c(1:6, NA, NA, NA, NA)])
  expect_identical(length(as_interval(x[0])), 0L)
})

test_that("as_iv() builds ivs' half-open record, and reads back as it was", {
  x <- convert_fixture("Asia/Tokyo")
  spans <- x[c(1:3, 7)]
  iv <- as_iv(spans)
  expect_identical(class(iv), c("ivs_iv", "vctrs_rcrd", "vctrs_vctr"))
  expect_identical(vctrs::fields(iv), c("start", "end"))
  expect_identical(vctrs::field(iv, "start"), span_start(spans))
  expect_identical(vctrs::field(iv, "end"), span_end(spans))
  expect_identical(as_spanset(iv), spans)

  # instants cannot be half-open intervals; a span from -Inf can
  na <- as_iv(x, on_misfit = "na")
  fits <- c(1:3, 10)
  expect_identical(is.na(vctrs::field(na, "start")), !seq_along(x) %in% fits)
  expect_identical(is.na(vctrs::field(na, "end")), !seq_along(x) %in% fits)
  expect_identical(as_spanset(na), x[replace(rep(NA, 10), fits, fits)])
})

test_that("elements that do not fit are named, or NA on request", {
  skip_if_not_installed("lubridate")
  x <- convert_fixture()
  expect_refusal(
    as_interval(x[c(1, 8)]),
    'Element 2 of `x` is empty, which an Interval cannot hold. Use `on_misfit = "na"` to make such elements NA.', class = "chronoset_error_misfit"
  )
  expect_refusal(
    as_interval(x[c(1, 9, 10, 8)]),
    'Element 2 of `x` has 2 spans, which an Interval cannot hold. Nor can it hold 2 more elements. Use `on_misfit = "na"` to make such elements NA.', class = "chronoset_error_misfit"
  )
  expect_refusal(
    as_interval(x[10]),
    'Element 1 of `x` starts at -Inf and ends at a finite time, which an Interval cannot hold. Use `on_misfit = "na"` to make such elements NA.', class = "chronoset_error_misfit"
  )
  expect_refusal(
    as_iv(x[c(1:3, 6)]),
    'Element 4 of `x` is an instant, which an ivs interval cannot hold. Use `on_misfit = "na"` to make such elements NA.', class = "chronoset_error_misfit"
  )
  expect_refusal(
    as_iv(x[c(4, 9)]),
    'Element 1 of `x` is an instant, which an ivs interval cannot hold. Nor can it hold 1 more element. Use `on_misfit = "na"` to make such elements NA.', class = "chronoset_error_misfit"
  )
  expect_refusal(
    as_iv(x, on_misfit = "NA"),
    '`on_misfit` must be one of "error" or "na", not "NA".'
  )
  expect_refusal(
    as_interval(.POSIXct(1, "UTC")),
    '`x` must be a span set, not a <POSIXct> object. Turn date-times into instants with `as_spanset()`.'
  )
  expect_error(as_iv(x[8]), class = "chronoset_error_misfit")
  expect_identical(is.na(as_interval(x[8:10], on_misfit = "na")@.Data), c(TRUE, TRUE, TRUE))
})
