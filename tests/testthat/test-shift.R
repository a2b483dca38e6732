# Shifting: element by element the same as unnesting, adding the shift to
# every start and end, and squashing each element again.

ref_shift <- function(el, b) {
  if (is_na_el(el) || is.na(b)) return(NA)
  if (!length(el)) return(numeric(0))
  m <- matrix(el, nrow = 2)
  ref_merge(m[1, ] + b, m[2, ] + b)
}

test_that("a shift equals unnest, shift and squash, also with infinite ends", {
  set.seed(20261216)
  shift <- cpp("spanset_shift_cpp")
  for (n in c(0, 1, 7, 40)) {
    x <- rand_spanset(n)
    for (by in list(rand_values(n, c(-3:3, 0.1)), 2.5, NA_real_, ifelse(runif(n) < 0.2, NA, 1e-9))) {
      res <- with_rec(shift, x, by)
      expect_well_formed(res)
      expect_identical(unS(res), Map(ref_shift, unS(x), rep_len(by, n)), info = paste(n, deparse(by)))
    }
  }
  # one element against many shifts
  x <- S(c(-Inf, 1, 4, 5))
  expect_identical(unS(with_rec(shift, x, c(-1, NA, 2))), list(c(-Inf, 0, 3, 4), NA, c(-Inf, 3, 6, 7)))
})

test_that("spans that come to touch by rounding are joined", {
  # 1 + 2^-52 is the double after 1; plus 1 it rounds down to 2.
  x <- SS(c(0, 1, 1 + 2^-52, 3), c(10, 20, 30, 40))
  expect_identical(rec_of(span_shift(x, 1)), S(c(1, 4), c(11, 21, 31, 41)))
  # and intervals shift as the span sets they stand for
  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at(c("10:00", NA, "12:00")), at(c("09:00", "11:00", "12:00")))
  expect_identical(span_shift(iv, c(60, 60, NA)), span_shift(as_spanset(iv), c(60, 60, NA)))
  expect_identical(span_shift(iv, lubridate::days(1)), span_shift(as_spanset(iv), lubridate::days(1)))
})

test_that("shifts come as seconds, difftimes and durations, recycled, in x's time zone", {
  x <- c(spanset(at("09:00", "Asia/Tokyo"), at("10:00", "Asia/Tokyo")), NA, span_sift(as_spanset(at("12:00"))))
  exp <- c(spanset(at("09:30", "Asia/Tokyo"), at("10:30", "Asia/Tokyo")), NA, span_sift(as_spanset(at("12:00"))))
  expect_identical(span_shift(x, 1800), exp)
  expect_identical(span_shift(x, 1800L), exp)
  expect_identical(span_shift(x, as.difftime(30, units = "mins")), exp)
  expect_identical(attr(span_shift(x, 0), "tzone"), "Asia/Tokyo")
  expect_identical(span_shift(x[1], c(0, NA)), c(x[1], NA))
  expect_identical(span_shift(x, NA), x[c(2, 2, 2)])
  expect_identical(span_shift(x[0], 1), x[0])
  expect_identical(span_shift(x[1], numeric()), x[0])
  skip_if_not_installed("lubridate")
  expect_identical(span_shift(x, lubridate::dminutes(30)), exp)
})

test_that("bad shifts are refused, naming `by`", {
  x <- SS(c(0, 1), c(2, 3), c(4, 5))
  cases <- list(
    list(c(1, Inf), "`by[2]` is Inf, but a shift must be a finite length of time or NA."),
    list(c(NaN, 1, 1), "`by[1]` is NaN, but a shift must be a finite length of time or NA."),
    list(-Inf, "`by[1]` is -Inf, but a shift must be a finite length of time or NA."),
    list("1", paste('`by` must be a number of seconds, a difftime, a lubridate Duration or Period, or text such as "30 mins";',
                   '"1" is not a number followed by a unit from seconds to weeks.')),
    list(at("09:00"), paste('`by` must be a number of seconds, a difftime, a lubridate Duration or Period, or text such as',
                           '"30 mins", not a <POSIXct> object.')),
    list(1:2, "Can't recycle `x` (size 3) to match `by` (size 2).")
  )
  for (cs in cases) expect_error(span_shift(x, cs[[1]]), cs[[2]], fixed = TRUE)
  expect_error(span_shift(x), "`by` is absent but must be supplied.", fixed = TRUE)
  expect_error(span_shift(at("09:00"), 1), "`x` must be a span set or an interval vector (lubridate or ivs)", fixed = TRUE)
})

test_that("a period shifts on the local clock across a change of the clocks", {
  skip_if_not_installed("lubridate")
  berlin <- function(d, hm) as.POSIXct(paste(d, hm), tz = "Europe/Berlin")
  sp <- function(d, s, e) spanset(berlin(d, s), berlin(d, e))
  # 30 March 2024 has 24 hours, the next day 23: 02:00-03:00 is skipped.
  mar <- c(sp("2024-03-30", "09:00", "10:00"), sp("2024-03-30", "02:30", "03:15"),
           span_union(sp("2024-03-30", "01:00", "02:00"), sp("2024-03-30", "03:00", "04:00")))
  expect_identical(
    span_shift(mar, lubridate::days(1)),
    c(sp("2024-03-31", "09:00", "10:00"), sp("2024-03-31", "03:00", "03:15"),
      # 02:00 moves to 03:00, where the next span starts: the two are joined
      sp("2024-03-31", "01:00", "04:00"))
  )
  # exact time: 24 hours later is an hour later on the clock
  expect_identical(span_shift(mar[1], lubridate::ddays(1)), sp("2024-03-31", "10:00", "11:00"))
  # 27 October has 25 hours; a day back from then is the same clock time too
  oct <- sp("2024-10-27", "09:00", "12:00")
  expect_identical(span_shift(oct, lubridate::days(-1)), sp("2024-10-26", "09:00", "12:00"))
  expect_identical(span_length(span_shift(sp("2024-10-26", "00:00", "06:00"), lubridate::days(1))), 7 * 3600)

  # months end on their last day; ends at infinity, NA and empty stay
  utc <- function(d) as.POSIXct(d, tz = "UTC")
  x <- c(spanset(utc("2024-01-31 10:00"), utc("2024-01-31 12:00")), NA, spanset(),
         span_complement(spanset(utc("2024-01-01"), utc("2024-01-02"))))
  x <- c(x, span_sift(as_spanset(utc("2024-01-01"))))
  expect_identical(
    span_shift(x, lubridate::period(1, "month")),
    c(spanset(utc("2024-02-29 10:00"), utc("2024-02-29 12:00")), NA,
      span_complement(spanset(utc("2024-02-01"), utc("2024-02-02"))),
      span_sift(as_spanset(utc("2024-01-01"))))
  )
  # two days folded onto the last of February: the ends come out swapped
  expect_identical(
    span_shift(spanset(utc("2024-01-30 12:00"), utc("2024-01-31 10:00")), lubridate::period(1, "month")),
    spanset(utc("2024-02-29 10:00"), utc("2024-02-29 12:00"))
  )
  # recycled, NA periods give NA elements
  expect_identical(span_shift(x[1], lubridate::days(c(1, NA))),
                   c(spanset(utc("2024-02-01 10:00"), utc("2024-02-01 12:00")), NA))
  expect_error(span_shift(x, lubridate::days(1:2)), "Can't recycle `x` (size 4) to match `by` (size 2).",
               fixed = TRUE)
})
