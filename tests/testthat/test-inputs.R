# Date-times and intervals in the other forms users hold them, and how
# date-times combine with span sets.

# An ivs interval vector as ivs makes it: a record of starts and ends.
new_iv <- function(start, end) vctrs::new_rcrd(list(start = start, end = end), class = "ivs_iv")

test_that("Dates are midnight UTC, in constructors and verbs alike", {
  d <- as.Date(c("2024-03-04", "2024-03-06", NA))
  midnight <- as.POSIXct(c("2024-03-04", "2024-03-06", NA), tz = "UTC")
  x <- spanset(d, d[2])
  expect_identical(x, spanset(midnight, midnight[2]))
  expect_identical(attr(x, "tzone"), "UTC")
  # integer-backed Dates hold the same days
  expect_identical(spanset(structure(19786L, class = "Date"), d[2]), x[1])
  expect_identical(as_spanset(d), as_spanset(midnight))
  expect_identical(span_within(d, x[1]), c(TRUE, TRUE, NA))
  expect_identical(span_squash(d[1:2]), span_squash(midnight[1:2]))
  # the Date's zone takes part in the rule for combinations
  expect_identical(attr(spanset(at("09:00", ""), d[1], on_reversed = "swap"), "tzone"), "UTC")
})

test_that("Dates are local midnight where spanset() is given a zone", {
  # London in summer: midnight is 23:00 UTC the day before, not 01:00 local.
  x <- spanset(as.Date("2024-07-01"), as.Date("2024-07-02"), tzone = "Europe/London")
  expect_identical(span_start(x), as.POSIXct("2024-07-01", tz = "Europe/London"))
  expect_identical(span_length(x), 86400)
  cases <- list(
    # zone, first day, days, hours per day, first moment of each day (local)
    list("Europe/Berlin", "2024-03-29", 4, c(24, 24, 23, 24), NULL),
    list("America/Chicago", "2024-11-02", 3, c(24, 25, 24), NULL),
    list("Asia/Tokyo", "2024-01-01", 2, c(24, 24), NULL),
    list("", "2024-01-01", 1, 24, NULL),
    # midnight skipped in Beirut on 31 March: the day starts at 01:00
    list("Asia/Beirut", "2024-03-30", 2, c(24, 23), c("2024-03-30 00:00", "2024-03-31 01:00"))
  )
  for (cs in cases) {
    days <- as.Date(cs[[2]]) + seq_len(cs[[3]]) - 1
    x <- spanset(c(days, NA), c(days + 1, NA), tzone = cs[[1]])
    expect_identical(attr(x, "tzone"), cs[[1]])
    expect_equal(span_length(x) / 3600, c(cs[[4]], NA), info = cs[[1]])
    first <- if (is.null(cs[[5]])) format(days) else cs[[5]]
    expect_identical(span_start(x)[-length(x)],
                     as.POSIXct(first, tz = cs[[1]], tryFormats = c("%Y-%m-%d %H:%M", "%Y-%m-%d")),
                     info = cs[[1]])
  }
  # a date-time end keeps its instant; without a zone, Dates stay midnight UTC
  x <- spanset(as.Date("2024-07-01"), as.POSIXct("2024-07-01 12:00", tz = "UTC"), tzone = "Asia/Tokyo")
  expect_identical(span_length(x), 21 * 3600)
  expect_identical(span_start(spanset(as.Date("2024-07-01"), as.Date("2024-07-02"))),
                   as.POSIXct("2024-07-01", tz = "UTC"))
})

test_that("POSIXlt, as strptime() gives it, reads as the POSIXct it stands for", {
  txt <- c("2024-03-31 01:30", "2024-03-31 03:30", NA)
  lt <- strptime(txt, "%Y-%m-%d %H:%M", tz = "Europe/Berlin")
  ct <- as.POSIXct(txt, tz = "Europe/Berlin", format = "%Y-%m-%d %H:%M")
  x <- spanset(lt[1], lt[2:3])
  expect_identical(x, spanset(ct[1], ct[2:3]))
  expect_identical(attr(x, "tzone"), "Europe/Berlin")
  # one hour across the night the clocks go forward
  expect_identical(span_length(x), c(3600, NA))
  expect_identical(as_spanset(lt), as_spanset(ct))
  expect_identical(span_count_overlaps(lt, x), c(1L, 1L, NA))
})

test_that("spanset() refuses a start after its end unless told to swap or blank it", {
  # A night shift with the wrong clock-out date must not become a day shift.
  start <- at(c("17:00", "08:00", "12:00", "09:00", NA))
  end <- at(c("09:00", "09:00", "11:00", "09:00", "10:00"))
  err <- tryCatch(spanset(start, end), error = identity)
  expect_s3_class(err, "chronoset_error_reversed")
  expect_match(conditionMessage(err), "`start` lies after `end` at 2 positions (1, 3)", fixed = TRUE)
  expect_identical(conditionCall(err)[[1]], quote(spanset))
  expect_error(spanset(at("17:00"), at("09:00")), "at position 1\\. Use `on_reversed")
  many <- tryCatch(spanset(at("10:00"), at(rep(c("09:00", "11:00"), 7))), error = conditionMessage)
  expect_match(many, "at 7 positions (1, 3, 5, 7, 9, ...)", fixed = TRUE)
  swapped <- spanset(start, end, on_reversed = "swap")
  expect_identical(span_start(swapped), at(c("09:00", "08:00", "11:00", "09:00", NA)))
  expect_identical(span_end(swapped), at(c("17:00", "09:00", "12:00", "09:00", NA)))
  blanked <- spanset(start, end, on_reversed = "na")
  expect_identical(is.na(blanked), c(TRUE, FALSE, TRUE, FALSE, TRUE))
  expect_identical(blanked[c(2, 4)], swapped[c(2, 4)])
  expect_error(spanset(start, end, on_reversed = "flip"), "`on_reversed` must be one of")
  # interval input keeps reading a negative length as the span it covers
  expect_identical(as_spanset(new_iv(end[1], start[1])), swapped[1])
})

test_that("ivs intervals are read as closed spans wherever intervals go in", {
  s <- at(c("09:00", "13:00", NA), "Asia/Tokyo")
  e <- at(c("10:00", "14:30", NA), "Asia/Tokyo")
  iv <- new_iv(s, e)
  x <- as_spanset(iv)
  expect_identical(x, spanset(s, e))
  expect_identical(attr(x, "tzone"), "Asia/Tokyo")
  # the end belongs to the span: [09:00, 10:00) meets a span starting at 10:00
  y <- spanset(at("10:00", "Asia/Tokyo"), at("11:00", "Asia/Tokyo"))
  expect_identical(span_overlaps(iv, y), c(TRUE, FALSE, NA))
  expect_identical(span_union(iv, y), span_union(x, y))
  expect_identical(span_setdiff(y, iv), span_setdiff(y, x))
  expect_identical(span_start(iv), s)
  expect_identical(span_detect_overlaps(y, iv), TRUE)
  expect_identical(span_squash(iv), span_squash(x))

  # dates are midnight UTC, as on their own
  days <- new_iv(as.Date(c("2024-03-04", NA)), as.Date(c("2024-03-06", NA)))
  expect_identical(as_spanset(days), spanset(as.Date(c("2024-03-04", NA)), as.Date(c("2024-03-06", NA))))
  expect_identical(attr(as_spanset(days), "tzone"), "UTC")
  expect_identical(as_spanset(iv[0]), spanset(tzone = "Asia/Tokyo"))
})

test_that("ivs intervals that are not of date-times, or not records, are refused", {
  x <- SS(c(1, 2))
  cases <- list(
    list(new_iv(1:2, 3:4), "`x` must be an ivs interval of date-times or dates, not of an integer vector."),
    list(structure(list(1, 2), class = "ivs_iv"), "`x` is a malformed ivs interval"),
    list(vctrs::new_rcrd(list(lo = 1, hi = 2), class = "ivs_iv"), "`x` is a malformed ivs interval"),
    list(new_iv(at("09:00"), at("10:00")), "`x` must be a span set, not an ivs interval.")
  )
  for (case in cases[1:3]) {
    expect_error(as_spanset(case[[1]]), case[[2]], fixed = TRUE, class = "chronoset_error_arg")
    expect_error(span_union(case[[1]], x), case[[2]], fixed = TRUE, class = "chronoset_error_arg")
  }
  expect_error(span_length(cases[[4]][[1]]), cases[[4]][[2]], fixed = TRUE, class = "chronoset_error_arg")
})

test_that("a bare NA is a missing date-time or a missing element", {
  x <- SS(c(1, 2), tzone = "Europe/Berlin")
  na <- spanset(NA, NA)
  expect_identical(rec_of(na), S(NA))
  expect_identical(attr(na, "tzone"), "")
  # the zone of the date-time given wins over the NA's local time
  expect_identical(attr(spanset(NA, at("09:00")), "tzone"), "UTC")
  expect_identical(rec_of(spanset(c(NA, NA), at("09:00"))), S(NA, NA))
  expect_identical(rec_of(as_spanset(c(NA, NA))), S(NA, NA))
  expect_identical(c(x, NA), x[c(1, NA)])
  expect_identical(span_within(NA, x), NA)
  expect_identical(span_union(x, NA), x[NA_integer_])
  expect_identical(span_length(NA), NA_real_)
  expect_identical(span_count_overlaps(c(NA, NA), x), c(NA_integer_, NA_integer_))
})

test_that("numbers and strings are refused with a pointer to as.POSIXct()", {
  x <- SS(c(1, 2))
  calls <- list(
    quote(spanset(1709542800, at("10:00"))),
    quote(spanset(at("09:00"), "2024-03-04 10:00")),
    quote(span_within(1, x)),
    quote(span_squash(c("09:00", "10:00"))),
    quote(span_union(x, 1L)),
    quote(span_locate_overlaps(x, "09:00"))
  )
  for (cl in calls) {
    expect_error(eval(cl), "Convert numbers and strings with `as.POSIXct()`", fixed = TRUE,
                 class = "chronoset_error_arg")
  }
  # a logical vector of size 0 is not vctrs' NA, nor a factor a string
  expect_error(spanset(logical(), logical()), "not a logical vector.", fixed = TRUE)
  # as_spanset() reads strings, but only the text form of span sets
  for (txt in list("2024-03-04", factor("09:00"))) {
    expect_error(as_spanset(txt), "not a span set in text form.*Convert date-times written any other way with `as.POSIXct\\(\\)`",
                 class = "chronoset_error_text")
  }
})

test_that("date-times and dates combine with span sets as instants, zones as for two span sets", {
  x <- SS(c(1, 2), tzone = "")
  p <- .POSIXct(c(5, NA), tz = "Europe/Berlin")
  y <- c(x, p)
  expect_identical(rec_of(y), S(c(1, 2), c(5, 5), NA))
  expect_identical(attr(y, "tzone"), "Europe/Berlin")
  z <- vctrs::vec_c(.POSIXct(7, tz = "UTC"), SS(c(1, 2), tzone = "Asia/Tokyo"))
  expect_identical(rec_of(z), S(c(7, 7), c(1, 2)))
  expect_identical(attr(z, "tzone"), "UTC")
  expect_identical(attr(c(SS(c(1, 2), tzone = "Asia/Tokyo"), p), "tzone"), "Asia/Tokyo")

  # a cast takes the zone of the target
  cast <- vctrs::vec_cast(p, spanset(tzone = "Asia/Tokyo"))
  expect_identical(cast, as_spanset(.POSIXct(c(5, NA), tz = "Asia/Tokyo")))
  expect_error(vctrs::vec_cast(p, structure(spanset(), tzone = "Mars/Base")), "not a known time zone")
  expect_error(vctrs::vec_cast(1, spanset()), class = "vctrs_error_incompatible_type")

  # dates as midnight UTC
  d <- c(SS(c(1, 2), tzone = ""), as.Date("1970-01-02"))
  expect_identical(rec_of(d), S(c(1, 2), c(86400, 86400)))
  expect_identical(attr(d, "tzone"), "UTC")
  expect_identical(vctrs::vec_cast(as.Date(NA), spanset(tzone = "Asia/Tokyo")), spanset(NA, NA, tzone = "Asia/Tokyo"))

  df <- vctrs::vec_rbind(data.frame(id = 1L, s = x), data.frame(id = 2L, s = p[1]))
  expect_identical(rec_of(df$s), S(c(1, 2), c(5, 5)))

  skip_if_not_installed("dplyr")
  bound <- dplyr::bind_rows(data.frame(id = 1L, s = x), data.frame(id = 2:3, s = p))
  expect_identical(rec_of(bound$s), S(c(1, 2), c(5, 5), NA))
  expect_identical(attr(bound$s, "tzone"), "Europe/Berlin")
})

test_that("lubridate Intervals cast and combine as span sets", {
  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at(c("10:00", "08:00"), "Asia/Tokyo"), at(c("09:00", NA), "Asia/Tokyo"))
  x <- SS(c(1, 2), tzone = "")
  cast <- vctrs::vec_cast(iv, spanset(tzone = "UTC"))
  expect_identical(rec_of(cast), rec_of(as_spanset(iv)))
  expect_identical(attr(cast, "tzone"), "UTC")
  y <- c(x, iv)
  expect_identical(y, c(x, as_spanset(iv)))
  expect_identical(attr(y, "tzone"), "Asia/Tokyo")
})
