# Recurring windows and time per calendar period, against the clock package
# row by row around the changes of the clocks in zones that change in
# different ways: by an hour (Berlin, New York), at midnight (Sao Paulo
# 2018), by half an hour (Lord Howe), by a whole day (Apia 2011), never (UTC).

D <- function(x) as.Date(x)
hours <- function(x) span_length(x) / 3600

# Around each zone's changes: the first day of a few weeks to search.
changes <- list(
  "Europe/Berlin" = c("2024-03-28", "2024-10-24"),
  "America/New_York" = c("2024-03-07", "2024-10-31"),
  "America/Sao_Paulo" = c("2018-02-15", "2018-11-01"),
  "Australia/Lord_Howe" = c("2024-04-04", "2024-10-03"),
  "Pacific/Apia" = c("2011-04-01", "2011-09-21", "2011-12-27"),
  "UTC" = c("2024-03-28")
)

# One row by clock: every wanted day at `from`, plus the window's length on
# the local clock, each end resolved as clock resolves it.
ref_recurring <- function(from, to, start, end, days, tz, ne, amb) {
  if (anyNA(c(from, to, start, end)) || anyNA(days)) return(NA)
  if (start > end) return(numeric(0))
  d <- seq(start, end, by = "day")
  d <- d[as.integer(format(d, "%u")) %in% days]
  if (!length(d)) return(numeric(0))
  len <- if (to > from) to - from else to + 86400 - from
  local <- clock::as_naive_time(d) + clock::duration_seconds(from)
  zoned <- function(nt) {
    as.double(as.POSIXct(clock::as_zoned_time(nt, tz, nonexistent = ne, ambiguous = amb)))
  }
  s <- zoned(local)
  e <- zoned(local + clock::duration_seconds(len))
  if (anyNA(s) || anyNA(e)) return(NA)
  ref_merge(s, e)
}

test_that("span_recurring() matches clock row by row around changes of the clocks", {
  skip_if_not_installed("clock")
  set.seed(20261217)
  # times near the usual hours of change, and anywhere
  near <- c(0, 1800, 3600, 5400, 7200, 9000, 10800, 82800, 86400)
  for (tz in names(changes)) {
    n <- 40
    from <- ifelse(runif(n) < 0.6, sample(near, n, TRUE), sample(0:1439, n, TRUE) * 60)
    to <- ifelse(runif(n) < 0.6, sample(near, n, TRUE), sample(0:1439, n, TRUE) * 60)
    start <- D(sample(changes[[tz]], n, TRUE)) + sample(0:5, n, TRUE)
    end <- start + sample(c(-1, 0:10), n, TRUE)
    from[sample(n, 2)] <- NA
    days <- lapply(seq_len(n), function(i) sort(sample(7, sample(0:7, 1))))
    for (ne in c("roll-forward", "roll-backward", "NA")) {
      for (amb in c("earliest", "latest", "NA")) {
        res <- span_recurring(from, to, start, end, days, tz, ne, amb)
        expect_identical(spanset_tzone(res), tz)
        ref <- Map(ref_recurring, from, to, start, end, days, tz, ne, amb)
        expect_identical(unS(rec_of(res)), unname(ref), info = paste(tz, ne, amb))
      }
    }
  }
})

test_that("long schedules match clock, whole weeks and whole days included", {
  skip_if_not_installed("clock")
  set.seed(20261219)
  # A year or two per row crosses several changes, so most days are written a
  # week at a time between them; whole-day windows join into one span.
  for (tz in c("Europe/Berlin", "Australia/Lord_Howe", "Pacific/Apia", "UTC")) {
    n <- 8
    from <- c(0, 0, 3600, 82799, sample(0:1439, n - 4, TRUE) * 60)
    to <- c(86400, 0, 3600, 7200, sample(0:1439, n - 4, TRUE) * 60)
    start <- D("2010-06-01") + sample(0:700, n, TRUE)
    end <- start + sample(300:800, n, TRUE)
    days <- c(list(1:7, c(1, 3, 5), 1:7, 6:7), lapply(seq_len(n - 4), function(i) sort(sample(7, sample(1:7, 1)))))
    for (rule in list(c("roll-forward", "earliest"), c("roll-backward", "latest"))) {
      res <- span_recurring(from, to, start, end, days, tz, rule[1], rule[2])
      ref <- Map(ref_recurring, from, to, start, end, days, tz, rule[1], rule[2])
      expect_identical(unS(rec_of(res)), unname(ref), info = paste(tz, rule[1]))
    }
  }
})

test_that("named cases: gaps, repeats, night shifts, whole days and midnight", {
  ber <- "Europe/Berlin"
  rf <- "roll-forward"
  cases <- list(
    # from, to, start, end, tz, nonexistent, ambiguous, hours of each element or NA
    list("00:00", "06:00", "2024-03-31", "2024-03-31", ber, rf, "earliest", 5),
    list("00:00", "06:00", "2024-10-27", "2024-10-27", ber, rf, "earliest", 7),
    list("22:00", "06:00", "2024-03-30", "2024-03-30", ber, rf, "earliest", 7),
    list("02:30", "03:30", "2024-10-27", "2024-10-27", ber, rf, "earliest", 2),
    list("02:30", "03:30", "2024-10-27", "2024-10-27", ber, rf, "latest", 1),
    list("02:30", "03:30", "2024-10-27", "2024-10-27", ber, rf, "NA", NA_real_),
    list("02:15", "02:45", "2024-03-31", "2024-03-31", ber, rf, "earliest", 0),
    list("02:15", "02:45", "2024-03-31", "2024-03-31", ber, "NA", "earliest", NA_real_),
    list("00:00", "01:00", "2018-11-04", "2018-11-04", "America/Sao_Paulo", rf, "earliest", 0),
    list("00:00", "01:00", "2018-11-04", "2018-11-04", "America/Sao_Paulo", "roll-backward",
         "earliest", 1 / 3600),
    list("01:45", "02:15", "2024-04-07", "2024-04-07", "Australia/Lord_Howe", rf, "earliest", 1),
    list("01:45", "02:15", "2024-04-07", "2024-04-07", "Australia/Lord_Howe", rf, "latest", 0.5),
    list("09:00", "17:00", "2011-12-29", "2011-12-31", "Pacific/Apia", rf, "earliest", 16),
    list("22:00", "24:00", "2024-03-04", "2024-03-04", "UTC", rf, "earliest", 2),
    list("24:00", "01:00", "2024-03-04", "2024-03-04", "UTC", rf, "earliest", 1),
    list("00:00", "00:00", "2024-03-30", "2024-04-01", ber, rf, "earliest", 71),
    list("09:00", "17:00", "2024-03-05", "2024-03-04", "UTC", rf, "earliest", 0)
  )
  for (cs in cases) {
    res <- span_recurring(cs[[1]], cs[[2]], D(cs[[3]]), D(cs[[4]]), tzone = cs[[5]],
                          nonexistent = cs[[6]], ambiguous = cs[[7]])
    expect_equal(hours(res), cs[[8]], info = paste(cs[1:7], collapse = " "))
  }
  # days of 24 hours join into one span; the skipped day in Apia leaves an instant
  expect_identical(span_size(span_recurring("00:00", "24:00", D("2024-03-30"), D("2024-04-01"),
                                            tzone = ber)), 1L)
  apia <- span_recurring("09:00", "17:00", D("2011-12-29"), D("2011-12-31"), tzone = "Pacific/Apia")
  expect_identical(span_size(apia), 3L)
  expect_identical(span_lengths(apia)[[1]], c(28800, 0, 28800))
})

test_that("span_recurring() recycles its arguments and reads every form of a time of day", {
  start <- D("2024-03-04") # a Monday
  x <- span_recurring(c("09:00", NA, "09:00:30"), 17 * 3600, start, start + 6, days = 1:5)
  expect_equal(hours(x), c(40, NA, 40 - 5 * 30 / 3600))
  expect_identical(hours(span_recurring(as.difftime(9, units = "hours"), "17:00", start, start)),
                   hours(span_recurring("9:00", "17:00", start, start)))
  # one weekday set per row; NA among them gives a missing element
  y <- span_recurring("09:00", "10:00", start, start + 13, days = list(1, 6:7, integer(0), NA))
  expect_equal(hours(y), c(2, 4, 0, NA))
  # a list column, as a tibble holds it, is such a list; a data frame is not
  plain <- list(1L, 6:7, integer(0), NA_integer_)
  expect_identical(span_recurring("09:00", "10:00", start, start + 13, days = do.call(vctrs::list_of, plain)),
                   span_recurring("09:00", "10:00", start, start + 13, days = plain))
  expect_refusal(span_recurring("09:00", "10:00", start, start + 13, days = data.frame(d = 1:2)),
                 "`days` must be ISO weekday numbers (1 = Monday to 7 = Sunday) or a list of them, not")
  expect_identical(vctrs::vec_size(span_recurring("09:00", "10:00", start, start[0])), 0L)
  expect_error(span_recurring(c("09:00", "10:00"), "11:00", start, rep(start, 3)),
               class = "vctrs_error_incompatible_size")
})

test_that("bad inputs to span_recurring() name the argument and position", {
  d <- D("2024-03-04")
  cases <- list(
    list(quote(span_recurring("09:00", "17:00", d, d, tzone = "Mars/Base")), "`tzone` is \"Mars/Base\""),
    list(quote(span_recurring(c("09:00", "25:00"), "17:00", d, d)), "`from[2]` is \"25:00\""),
    list(quote(span_recurring("09:00", "24:01", d, d)), "`to[1]` is \"24:01\""),
    list(quote(span_recurring("09:00", "9 am", d, d)), "`to[1]` is \"9 am\""),
    list(quote(span_recurring(-1, "17:00", d, d)), "`from[1]` is -1 seconds"),
    list(quote(span_recurring("09:00", "17:00", d, d, days = c(1, 8))), "`days[2]` is 8"),
    list(quote(span_recurring("09:00", "17:00", d, d, days = list(1, 0))), "`days[[2]][1]` is 0"),
    list(quote(span_recurring("09:00", "17:00", as.POSIXct(d), d)), "`start` must be a Date vector"),
    list(quote(span_recurring("09:00", "17:00", d, "2024-03-05")), "`end` must be a Date vector"),
    list(quote(span_recurring("09:00", "17:00", d, d, nonexistent = "skip")), "`nonexistent` must be one of"),
    list(quote(span_recurring("09:00", "17:00", d, d, ambiguous = "first")), "`ambiguous` must be one of"),
    list(quote(span_recurring("02:30", "03:00", D(c("2024-03-30", "2024-03-31")), D(c("2024-03-30", "2024-03-31")),
                              tzone = "Europe/Berlin", nonexistent = "error")),
         "window of row 2 starts at 2024-03-31 02:30:00, a local time that does not exist"),
    list(quote(span_recurring("01:00", "02:30", D("2024-10-27"), D("2024-10-27"), tzone = "Europe/Berlin",
                              ambiguous = "error")),
         "window of row 1 ends at 2024-10-27 02:30:00, a local time that occurs twice")
  )
  for (cs in cases) {
    expect_error(eval(cs[[1]]), cs[[2]], fixed = TRUE, class = "chronoset_error_arg")
  }
})

# ---- span_by_period() -----------------------------------------------------------

# The period that holds instant t, by clock: its local time floored to the
# unit, each boundary resolved as the periods resolve theirs, then moved on
# while the next boundary is not after t (where the clocks go back, a period
# holds the repeated time after its own). Gives its start and the next.
ref_period <- function(t, tz, unit) {
  if (unit %in% c("hour", "15 mins")) return(ref_subday_period(t, tz, if (unit == "hour") 60L else 15L))
  nt <- clock::as_naive_time(clock::as_zoned_time(.POSIXct(t, tz)))
  bound <- function(later) {
    b <- switch(unit,
      hour = clock::time_point_floor(nt, "hour") + clock::duration_hours(later),
      "15 mins" = clock::time_point_floor(nt, "minute", n = 15) + clock::duration_minutes(15 * later),
      day = clock::as_naive_time(clock::time_point_floor(nt, "day")) + clock::duration_days(later),
      month = {
        ym <- clock::calendar_narrow(clock::as_year_month_day(nt), "month") + clock::duration_months(later)
        clock::as_naive_time(clock::set_day(ym, 1))
      }
    )
    as.double(as.POSIXct(clock::as_zoned_time(clock::as_naive_time(b), tz,
                                              nonexistent = "roll-forward", ambiguous = "earliest")))
  }
  start <- bound(0)
  nxt <- bound(1)
  for (k in 2:9) {
    on <- nxt <= t
    start[on] <- nxt[on]
    nxt[on] <- bound(k)[on]
  }
  list(start = start, nxt = nxt)
}

# Periods shorter than a day, from every instant the clocks show a boundary
# (both showings of a repeated one; a skipped one where the clocks resume):
# the local boundaries within four hours of each time, each read both ways,
# and each time between the two of them around it.
ref_subday_period <- function(t, tz, minutes) {
  if (!length(t)) return(list(start = numeric(), nxt = numeric()))
  nt <- clock::as_naive_time(clock::as_zoned_time(.POSIXct(t, tz)))
  floors <- unique(clock::time_point_floor(nt, "minute", n = minutes))
  steps <- minutes * (-(240 %/% minutes):(240 %/% minutes))
  grid <- unique(rep(floors, each = length(steps)) + clock::duration_minutes(rep(steps, times = length(floors))))
  b <- sort(unique(unlist(lapply(c("earliest", "latest"), function(amb) {
    as.double(as.POSIXct(clock::as_zoned_time(grid, tz, nonexistent = "roll-forward", ambiguous = amb)))
  }))))
  i <- findInterval(t, b)
  list(start = b[i], nxt = b[i + 1L])
}

test_that("a local time shown twice starts a period each time, as lubridate's floor_date() has it", {
  skip_if_not_installed("lubridate")
  cases <- list(
    list("America/New_York", "2024-11-03", "hour", 25L),
    list("America/New_York", "2024-11-03", "15 mins", 100L),
    list("America/New_York", "2024-03-10", "30 mins", 46L),
    list("Europe/Berlin", "2024-10-27", "hour", 25L),
    list("Europe/Berlin", "2024-10-27", "15 mins", 100L),
    list("Europe/Berlin", "2024-03-31", "hour", 23L)
  )
  for (case in cases) {
    tz <- case[[1]]
    unit <- case[[3]]
    from <- as.POSIXct(case[[2]], tz = tz)
    to <- as.POSIXct(as.character(as.Date(case[[2]]) + 1), tz = tz)
    p <- span_by_period(spanset(from, to), unit)
    label <- paste(tz, case[[2]], unit)
    expect_identical(nrow(p), case[[4]], label = label)
    # every minute of the day lies in the period floor_date() gives it
    mins <- seq(as.double(from), as.double(to) - 60, by = 60)
    got <- as.double(p$period)[findInterval(mins, as.double(p$period))]
    want <- as.double(lubridate::floor_date(.POSIXct(mins, tz), unit))
    expect_identical(got, want, label = label)
  }
})

test_that("span_by_period() cuts every element into pieces that add up to it", {
  skip_if_not_installed("clock")
  set.seed(20261218)
  for (tz in names(changes)) {
    base <- as.double(as.POSIXct(changes[[tz]][1], tz = tz))
    n <- 30
    # elements of a few spans, up to two days each, some at period boundaries
    els <- lapply(seq_len(n), function(i) {
      pts <- sort(base + c(sample(0:8, 4, TRUE) * 86400 + sample(c(0, 1800, 3600, 7200, 84000), 4, TRUE)))
      if (i %% 7 == 0) pts[2] <- pts[1] # an instant
      ref_merge(pts[c(1, 3)], pts[c(2, 4)])
    })
    x <- new_spanset_record(do.call(S, c(els, list(NA, numeric(0)))), tz)
    for (unit in c("15 mins", "hour", "day", "month")) {
      p <- span_by_period(x, unit)
      expect_identical(names(p), c("key", "period", "spans", "length"))
      expect_identical(attr(p$period, "tzone"), tz)
      # no rows for NA or empty elements
      expect_false(any(p$key > n))
      # lengths add up, the union is the element, pieces lie in their period
      expect_equal(as.vector(tapply(p$length, p$key, sum)), span_length(x[seq_len(n)]))
      expect_equal(p$length, span_length(p$spans))
      back <- span_squash_by(p$spans, p$key, keys = TRUE)
      expect_identical(rec_of(back$spans), rec_of(x[back$key]))
      expect_identical(back$key, seq_len(n))
      st <- vapply(unS(rec_of(p$spans)), function(e) e[1], 0)
      en <- vapply(unS(rec_of(p$spans)), function(e) e[length(e)], 0)
      ref <- ref_period(st, tz, unit)
      expect_identical(as.double(p$period), ref$start, info = paste(tz, unit))
      expect_true(all(en <= ref$nxt), info = paste(tz, unit))
    }
  }
})

test_that("span_by_period() of a long vector agrees with its elements taken apart", {
  # From 50,000 elements the range of x is not searched first, and periods
  # found for one element serve the next; neither may change a row. Sorted
  # spans crossing the same boundaries, across Apia's missing day and Berlin's
  # changes, plus elements before 1900 and after 2100.
  set.seed(20261220)
  for (tz in c("Pacific/Apia", "Europe/Berlin")) {
    m <- 50000
    s <- as.double(as.POSIXct("2011-09-01", tz = tz)) + sort(runif(m, 0, 200 * 86400))
    x <- spanset(.POSIXct(s, tz), .POSIXct(s + rexp(m, 1 / 86400), tz))
    far <- spanset(as.POSIXct(c("1850-03-01", "2150-10-20"), tz = tz),
                   as.POSIXct(c("1850-05-01 12:00", "2150-11-02"), tz = tz))
    for (xs in list(x, c(x[1:10], far[1], x[11:m]), c(x, far[2]))) {
      pick <- sort(c(sample(length(xs), 200), which(span_start(xs) < as.POSIXct("1900-01-01", tz = tz) |
                                                   span_start(xs) > as.POSIXct("2100-01-01", tz = tz))))
      for (unit in c("day", "6 hours", "week", "month")) {
        whole <- span_by_period(xs, unit)
        part <- span_by_period(xs[pick], unit)
        rows <- whole[whole$key %in% pick, ]
        expect_identical(match(rows$key, pick), part$key, info = paste(tz, unit))
        expect_identical(rows$period, part$period, info = paste(tz, unit))
        expect_identical(rec_of(rows$spans), rec_of(part$spans), info = paste(tz, unit))
        expect_identical(rows$length, part$length, info = paste(tz, unit))
      }
    }
  }
})

test_that("named cases of span_by_period(): midnight, changes of the clocks, weeks and errors", {
  t <- function(s, tz = "Europe/Berlin") as.POSIXct(s, tz = tz)
  # ends at midnight: no row for 2 April
  ber <- spanset(t("2024-03-30 00:00"), t("2024-04-02 00:00"))
  expect_identical(span_by_period(ber)$length / 3600, c(24, 23, 24))
  expect_identical(format(span_by_period(ber)$period), c("2024-03-30", "2024-03-31", "2024-04-01"))
  # an instant at midnight belongs to the day it begins
  inst <- as_spanset(t("2024-04-02 00:00"))
  expect_identical(format(span_by_period(inst)$period), "2024-04-02")
  # the day the clocks skip midnight begins when they resume
  sp <- spanset(t("2018-11-03 12:00", "America/Sao_Paulo"), t("2018-11-05 12:00", "America/Sao_Paulo"))
  p <- span_by_period(sp)
  expect_identical(format(p$period, "%Y-%m-%d %H:%M"), c("2018-11-03 00:00", "2018-11-04 01:00", "2018-11-05 00:00"))
  expect_identical(p$length / 3600, c(12, 23, 12))
  # the skipped hour gives no row; the repeated hour is two periods
  h <- span_by_period(spanset(t("2024-03-31 01:00"), t("2024-03-31 04:00")), "hour")
  expect_identical(format(h$period, "%H:%M"), c("01:00", "03:00"))
  h <- span_by_period(spanset(t("2024-10-27 01:00"), t("2024-10-27 04:00")), "hour")
  expect_identical(h$length / 3600, c(1, 1, 1, 1))
  expect_identical(format(h$period, "%H:%M %Z"), c("01:00 CEST", "02:00 CEST", "02:00 CET", "03:00 CET"))
  # weeks begin on week_start; tzone moves the calendar
  w <- spanset(t("2024-03-02 12:00", "UTC"), t("2024-03-05 12:00", "UTC")) # Saturday to Tuesday
  expect_identical(format(span_by_period(w, "week")$period), c("2024-02-26", "2024-03-04"))
  expect_identical(format(span_by_period(w, "week", week_start = 7)$period), c("2024-02-25", "2024-03-03"))
  expect_identical(format(span_by_period(w, "week", week_start = 6)$period), c("2024-03-02"))
  expect_identical(format(span_by_period(w, "day", tzone = "Pacific/Kiritimati")$period),
                   c("2024-03-03", "2024-03-04", "2024-03-05", "2024-03-06"))
  expect_identical(format(span_by_period(w, "quarter")$period), "2024-01-01")
  expect_identical(format(span_by_period(w, "year")$period), "2024-01-01")
  expect_identical(nrow(span_by_period(w, "6 hours")), 12L)
  # no rows at all
  empty <- span_by_period(c(spanset(), NA))
  expect_identical(nrow(empty), 0L)
  expect_s3_class(empty$spans, "chronoset_spanset")

  x <- c(w, spanset(t("2024-03-01 00:00", "UTC"), .POSIXct(Inf, "UTC")))
  expect_error(span_by_period(x), "`x[2]` reaches Inf, which no calendar period holds. Intersect `x` with a finite window first", fixed = TRUE,
               class = "chronoset_error_arg")
  expect_error(span_by_period(w, "fortnight"), "`unit` must be \"hour\"", fixed = TRUE,
               class = "chronoset_error_arg")
  expect_error(span_by_period(w, "25 hours"), "not \"25 hours\"", fixed = TRUE)
  expect_error(span_by_period(w, tzone = "Mars/Base"), "`tzone` is \"Mars/Base\"", fixed = TRUE)
  expect_error(span_by_period(w, "week", week_start = 0), "`week_start` must be a weekday", fixed = TRUE)
})

test_that("tzone = \"\" reads the session's zone from TZ, or says why it can't", {
  skip_if_not_installed("withr")
  ny <- "America/New_York"
  x <- spanset(as.POSIXct("2024-11-03 00:00", tz = ny), as.POSIXct("2024-11-04 00:00", tz = ny))
  rec <- function() span_recurring("09:00", "17:00", as.Date("2024-03-08"), as.Date("2024-03-12"), tzone = "")
  want_p <- as.double(span_by_period(x, "hour", tzone = ny)$period)
  want_r <- rec_of(span_recurring("09:00", "17:00", as.Date("2024-03-08"), as.Date("2024-03-12"), tzone = ny))
  for (tz in c(":America/New_York", "America/New_York")) {
    withr::local_envvar(TZ = tz)
    expect_identical(as.double(span_by_period(x, "hour", tzone = "")$period), want_p, label = tz)
    expect_identical(rec_of(rec()), want_r, label = tz)
  }
  withr::local_envvar(TZ = "EST5EDT,M3.2.0,M11.1.0")
  msg <- 'which the `TZ` environment variable gives as "EST5EDT,M3.2.0,M11.1.0"'
  expect_refusal(span_by_period(x, "hour", tzone = ""), msg)
  expect_refusal(span_recurring("09:00", "17:00", as.Date("2024-03-08"), as.Date("2024-03-12"), tzone = ""),
                 'Set `TZ` to a zone name, such as `Sys.setenv(TZ = "America/New_York")`')
})
