# Moving and measuring along a schedule, against cases worked by hand and
# against a walk over the spans one by one; holidays in schedules.

D <- function(x) as.Date(x)

test_that("hand-worked moves along schedules", {
  ny <- "America/New_York"
  ber <- "Europe/Berlin"
  # 09:00-17:00 on weekdays in New York through both changes of the clocks
  # (Sundays 2024-03-10 and 2024-11-03), with Good Friday (2024-03-29) and
  # Memorial Day (Monday 2024-05-27) off
  office <- span_recurring("09:00", "17:00", D("2024-03-04"), D("2024-11-08"), days = 1:5,
                           tzone = ny, except = D(c("2024-03-29", "2024-05-27")))
  # nights 22:00-06:00 beginning Monday to Friday in Berlin, none beginning
  # on 1 May (a Wednesday)
  nights <- span_recurring("22:00", "06:00", D("2024-03-25"), D("2024-10-31"), days = 1:5,
                           tzone = ber, except = D("2024-05-01"))
  # every night of the week across both changes in Berlin
  every_night <- span_recurring("22:00", "06:00", D("2024-03-29"), D("2024-10-28"), tzone = ber)
  week <- span_recurring("09:00", "17:00", D("2024-03-04"), D("2024-03-08"), tzone = ny)
  open_ends <- span_union(spanset(.POSIXct(-Inf, ny), .POSIXct(1e9 - 3600, ny)),
                          spanset(.POSIXct(1e9, ny), .POSIXct(Inf, ny)))
  # 02:15-02:45 falls in the hour skipped on 2024-03-10, so that day's window
  # is the instant 03:00
  skipped <- span_recurring("02:15", "02:45", D("2024-03-09"), D("2024-03-11"), tzone = ny)
  cals <- list(office = office, nights = nights, every_night = every_night, week = week,
               open_ends = open_ends, all_time = spanset(.POSIXct(-Inf, ny), .POSIXct(Inf, ny)),
               skipped = skipped)
  h <- 3600
  cases <- read.table(header = TRUE, sep = "|", strip.white = TRUE, text = "
    cal         | x                   | by   | bounds | want                | what
    office      | 2024-03-08 16:00    | 2    | []     | 2024-03-11 10:00    | across the spring change
    office      | 2024-11-01 16:00    | 2    | []     | 2024-11-04 10:00    | across the autumn change
    office      | 2024-03-11 10:00    | -2   | []     | 2024-03-08 16:00    | back across the spring change
    office      | 2024-03-28 15:00    | 4    | []     | 2024-04-01 11:00    | over a Friday holiday
    office      | 2024-05-24 16:00    | 2    | []     | 2024-05-28 10:00    | over a Monday holiday
    office      | 2024-05-28 10:00    | -2   | []     | 2024-05-24 16:00    | back over a Monday holiday
    office      | 2024-03-29 12:00    | 0    | []     | 2024-04-01 09:00    | next opening on a holiday
    office      | 2024-03-04 09:00    | 8    | []     | 2024-03-04 17:00    | exactly to closing time
    office      | 2024-03-04 17:00    | -8   | []     | 2024-03-04 09:00    | exactly back to opening time
    office      | 2024-03-04 17:00    | 0    | []     | 2024-03-04 17:00    | by 0 at closing, closed
    office      | 2024-03-04 17:00    | 0    | ()     | 2024-03-05 09:00    | by 0 at closing, open
    office      | 2024-03-04 09:00    | 0    | ()     | 2024-03-04 09:00    | by 0 at opening, open
    office      | 2024-03-04 12:00    | 0    | []     | 2024-03-04 12:00    | by 0 inside
    office      | 2024-03-09 12:00    | 0    | []     | 2024-03-11 09:00    | by 0 on a Saturday
    office      | 2024-03-09 12:00    | 1    | ()     | 2024-03-11 10:00    | from outside
    office      | 2024-03-09 12:00    | -1   | []     | 2024-03-08 16:00    | back from outside
    office      | 2024-03-04 16:59:30 | 0.25 | []     | 2024-03-05 09:14:30 | fractions of an hour
    nights      | 2024-04-30 23:00    | 7    | []     | 2024-05-01 06:00    | a night runs into a holiday
    nights      | 2024-04-30 23:00    | 8    | []     | 2024-05-02 23:00    | no night begins on it
    every_night | 2024-03-30 22:00    | 7    | []     | 2024-03-31 06:00    | a 7-hour night
    every_night | 2024-03-30 22:00    | 7.5  | []     | 2024-03-31 22:30    | past the 7-hour night
    every_night | 2024-10-26 22:00    | 8    | []     | 2024-10-27 05:00    | a 9-hour night
    every_night | 2024-10-27 05:00    | -8   | []     | 2024-10-26 22:00    | back through it
    week        | 2024-03-08 16:00    | 2    | []     | NA                  | runs out
    week        | 2024-03-04 10:00    | -2   | []     | NA                  | runs out going back
    week        | 2024-03-09 10:00    | 0    | []     | NA                  | no next opening
    week        | 2024-03-08 17:00    | 0    | []     | 2024-03-08 17:00    | the last closing
    week        | 2024-03-08 17:00    | 0    | ()     | NA                  | past the last closing
    week        | 2024-03-08 16:00    | 1    | []     | 2024-03-08 17:00    | uses up the schedule
    all_time    | 2024-03-04 12:00    | -100 | []     | 2024-02-29 08:00    | all time is plain time
    skipped     | 2024-03-10 01:00    | 0    | []     | 2024-03-10 03:00    | an instant opens, closed
    skipped     | 2024-03-10 03:00    | 0    | []     | 2024-03-10 03:00    | and holds its point
    skipped     | 2024-03-10 01:00    | 0    | ()     | 2024-03-11 02:15    | an instant is no opening, open
    skipped     | 2024-03-10 03:00    | 0    | ()     | 2024-03-11 02:15    | nor from on it
    skipped     | 2024-03-10 01:00    | 0.25 | ()     | 2024-03-11 02:30    | nor does it hold time
  ")
  for (r in seq_len(nrow(cases))) {
    cs <- cases[r, ]
    tz <- if (cs$cal %in% c("nights", "every_night")) ber else ny
    x <- as.POSIXct(cs$x, tz = tz)
    want <- as.POSIXct(cs$want, tz = tz)
    cal <- cals[[cs$cal]]
    got <- span_advance(x, cs$by * h, cal, bounds = cs$bounds)
    expect_identical(unclass(got), unclass(want), info = cs$what)
    expect_identical(attr(got, "tzone"), attr(x, "tzone"), info = cs$what)
    # whatever does not run out, span_elapsed() measures back
    if (!is.na(want)) expect_equal(span_elapsed(x, got, cal), cs$by * h, info = cs$what)
  }

  # a schedule open towards -Inf and Inf: a gap of an hour at 1e9
  p <- .POSIXct(c(-1e12, 1e9 - 7200, 1e9 + 50, Inf, -Inf), ny)
  expect_identical(as.double(span_advance(p, 3600 + 100, open_ends)),
                   c(-1e12 + 3700, 1e9 + 100, 1e9 + 3750, Inf, -Inf))
  expect_identical(as.double(span_advance(p, -1e15, open_ends)),
                   c(-1e12 - 1e15, 1e9 - 7200 - 1e15, 1e9 - 3600 + 50 - 1e15, Inf, -Inf))
  expect_identical(span_elapsed(p[1:3], p[c(2, 3, 5)], open_ends),
                   c(1e12 + 1e9 - 7200, 3600 + 50, -Inf))
  expect_identical(span_elapsed(p[4:5], p[4:5], open_ends), c(0, 0))
})

test_that("span_elapsed() measures either way, and not in gaps", {
  t <- function(s) as.POSIXct(s, tz = "UTC")
  day <- span_recurring("09:00", "17:00", D("2024-03-04"), D("2024-03-08"), tzone = "UTC")
  from <- t(c("2024-03-04 08:00", "2024-03-05 12:00", "2024-03-04 18:00", "2024-03-09 10:00", NA))
  to <- t(c("2024-03-05 10:00", "2024-03-04 12:00", "2024-03-04 20:00", "2024-03-01 10:00",
            "2024-03-05 10:00"))
  expect_identical(span_elapsed(from, to, day) / 3600, c(9, -8, 0, -40, NA))
  # missing and empty schedules, one per point
  expect_identical(span_elapsed(from[1], to[1], c(day, NA, span_setdiff(day, day))) / 3600,
                   c(9, NA, 0))
  expect_identical(as.double(span_advance(from[1], 0, c(day, NA, span_setdiff(day, day)))),
                   c(as.double(t("2024-03-04 09:00")), NA, NA))
  expect_identical(span_elapsed(from[1:2], to[1:2], day[NA_integer_]), c(NA_real_, NA_real_))
  expect_identical(as.double(span_advance(from[1:2], 0, day[NA_integer_])), c(NA_real_, NA_real_))
  expect_length(span_elapsed(from[0], to[1], day), 0)
})

# A walk over the spans one by one, the way one would count by hand.
walk_advance <- function(x, by, s, e, closed) {
  if (is.na(x) || is.na(by) || is.null(s)) return(NA_real_)
  k <- length(s)
  if (k == 0) return(NA_real_)
  inside <- if (closed) any(s <= x & x <= e) else any(s < x & x < e)
  if (by >= 0) {
    if (!inside) {
      nxt <- which(if (closed) e >= x else e > x & s < e)
      if (!length(nxt)) return(NA_real_)
      x <- s[nxt[1]]
    }
    if (by == 0) return(x)
    left <- by
    for (j in seq_len(k)) {
      if (e[j] < x) next
      a <- max(s[j], x)
      if (held(a, e[j]) >= left) return(a + left)
      left <- left - held(a, e[j])
    }
  } else {
    if (!inside) {
      prv <- which(if (closed) e < x else e <= x)
      if (!length(prv)) return(NA_real_)
      x <- e[prv[length(prv)]]
    }
    left <- -by
    for (j in rev(seq_len(k))) {
      if (s[j] > x) next
      b <- min(e[j], x)
      if (held(s[j], b) >= left) return(b - left)
      left <- left - held(s[j], b)
    }
  }
  NA_real_
}

# The time from a to b; an instant holds none, at -Inf and Inf too.
held <- function(a, b) if (a == b) 0 else b - a

walk_elapsed <- function(from, to, s, e) {
  if (is.na(from) || is.na(to) || is.null(s)) return(NA_real_)
  if (from == to || length(s) == 0) return(0)
  lo <- min(from, to)
  hi <- max(from, to)
  inside <- pmin(e, hi) - pmax(s, lo)
  sum(inside[!is.na(inside) & inside > 0]) * sign(to - from)
}

# Random elements: NA, empty, or up to six spans on whole seconds, the first
# sometimes from -Inf and the last sometimes to Inf. With `instants`, some
# spans shrink to their start or their end, which makes instants at -Inf and
# Inf too.
random_schedule <- function(n, instants = FALSE) {
  els <- lapply(seq_len(n), function(i) {
    u <- runif(1)
    if (u < 0.05) return(NULL)
    if (u < 0.1) return(numeric())
    v <- sort(as.double(sample(-40:40, 2 * sample(1:6, 1))))
    if (runif(1) < 0.15) v[1] <- -Inf
    if (runif(1) < 0.15) v[length(v)] <- Inf
    v
  })
  odd <- function(v) v[seq_along(v) %% 2 == 1]
  even <- function(v) v[seq_along(v) %% 2 == 0]
  if (instants) {
    els <- lapply(els, function(v) {
      for (j in seq_len(length(v) %/% 2)) {
        u <- runif(1)
        if (u < 0.2) v[2 * j] <- v[2 * j - 1] else if (u < 0.4) v[2 * j - 1] <- v[2 * j]
      }
      v
    })
  }
  size <- vapply(els, function(v) if (is.null(v)) NA_integer_ else length(v) %/% 2L, 1L)
  rec <- list(size = size, starts = lapply(els, function(v) if (!is.null(v)) odd(v)),
              ends = lapply(els, function(v) if (!is.null(v)) even(v)))
  list(x = new_spanset_record(rec, "UTC"), starts = rec$starts, ends = rec$ends)
}

# span_advance() of each point along its own schedule, against the walk.
expect_walked <- function(x, by, sched, bounds) {
  got <- span_advance(x, by, sched$x, bounds = bounds)
  want <- vapply(seq_along(x), function(i) {
    walk_advance(as.double(x[i]), by[i], sched$starts[[i]], sched$ends[[i]], bounds == "[]")
  }, 0)
  expect_identical(as.double(got), want, info = bounds)
  invisible(got)
}

test_that("span_advance() and span_elapsed() agree with a walk over the spans", {
  set.seed(31)
  n <- 400
  sched <- random_schedule(n)
  x <- .POSIXct(sample(c(-45:45, -45:45 + 0.5, NA, Inf, -Inf), n, replace = TRUE), "UTC")
  to <- .POSIXct(sample(c(-45:45, NA, Inf, -Inf), n, replace = TRUE), "UTC")
  by <- sample(c(-50:50, 0, 0, NA, 2.5), n, replace = TRUE)
  for (bounds in c("[]", "()")) expect_walked(x, by, sched, bounds)
  # one schedule for every point, as most calls have it
  one <- 7
  got <- span_advance(x, by, sched$x[one])
  want <- vapply(seq_len(n), function(i) {
    walk_advance(as.double(x[i]), by[i], sched$starts[[one]], sched$ends[[one]], TRUE)
  }, 0)
  expect_identical(as.double(got), want)

  got <- span_elapsed(x, to, sched$x)
  want <- vapply(seq_len(n), function(i) {
    walk_elapsed(as.double(x[i]), as.double(to[i]), sched$starts[[i]], sched$ends[[i]])
  }, 0)
  expect_identical(got, want)
})

test_that("instants hold no time, at -Inf and Inf as anywhere", {
  set.seed(38)
  n <- 400
  sched <- random_schedule(n, instants = TRUE)
  x <- .POSIXct(sample(c(-45:45, -45:45 + 0.5, NA), n, replace = TRUE), "UTC")
  to <- .POSIXct(sample(c(-45:45, NA), n, replace = TRUE), "UTC")
  by <- sample(c(-50:50, 0, 0, 0, 0, NA, 2.5), n, replace = TRUE)
  for (bounds in c("[]", "()")) {
    got <- expect_walked(x, by, sched, bounds)
    # a move by 0 lands where a second one stays
    again <- span_advance(got, 0, sched$x, bounds = bounds)
    expect_identical(again[by %in% 0], got[by %in% 0], info = bounds)
  }
  want <- vapply(seq_len(n), function(i) {
    walk_elapsed(as.double(x[i]), as.double(to[i]), sched$starts[[i]], sched$ends[[i]])
  }, 0)
  expect_identical(span_elapsed(x, to, sched$x), want)

  # infinite points, worked by hand
  P <- function(v) .POSIXct(v, tz = "UTC")
  inst <- function(v) as_spanset(P(v))
  cals <- list(
    after = span_union(spanset(P(3), P(4)), inst(Inf)),
    before = span_union(spanset(P(3), P(4)), inst(-Inf)),
    inf = inst(Inf), neg_inf = inst(-Inf)
  )
  cases <- read.table(header = TRUE, sep = "|", strip.white = TRUE, text = "
    cal     | x    | by   | bounds | want
    after   | 0    | 5    | []     | NA
    after   | 0    | 1    | []     | 4
    after   | 7    | 0.5  | []     | NA
    after   | 7    | 0    | []     | Inf
    after   | 7    | 0    | ()     | NA
    after   | Inf  | -0.5 | []     | 3.5
    after   | Inf  | -2   | []     | NA
    before  | 10   | -1   | []     | 3
    before  | 10   | -2   | []     | NA
    before  | 3.5  | -1   | []     | NA
    before  | -Inf | 1    | []     | 4
    before  | -Inf | 0    | []     | -Inf
    before  | -Inf | 0    | ()     | 3
    inf     | 0    | 1    | []     | NA
    inf     | 0    | 0    | []     | Inf
    inf     | 0    | 0    | ()     | NA
    inf     | Inf  | -1   | []     | NA
    neg_inf | 5    | -1   | []     | NA
    neg_inf | 5    | 0    | []     | NA
    neg_inf | -Inf | 1    | []     | NA
  ")
  for (r in seq_len(nrow(cases))) {
    cs <- cases[r, ]
    what <- paste(cs$cal, cs$x, cs$by, cs$bounds)
    got <- span_advance(P(cs$x), cs$by, cals[[cs$cal]], bounds = cs$bounds)
    expect_identical(as.double(got), as.double(cs$want), info = what)
    if (!is.na(cs$want)) expect_identical(span_elapsed(P(cs$x), got, cals[[cs$cal]]), cs$by, info = what)
  }
  from <- P(c(0, 7, 0, Inf, -Inf, 0, 0, -Inf))
  to <- P(c(30, 30, Inf, 0, 30, Inf, -Inf, 0))
  w <- cals[c("after", "after", "after", "after", "before", "inf", "neg_inf", "neg_inf")]
  expect_identical(span_elapsed(from, to, do.call(c, unname(w))), c(1, 0, 1, -1, 1, 0, 0, 0))
})

test_that("span_elapsed() undoes span_advance() wherever the schedule lasts", {
  set.seed(131)
  n <- 400
  sched <- random_schedule(n)
  x <- .POSIXct(runif(n, -45, 45), "UTC")
  by <- runif(n, -60, 60)
  for (bounds in c("[]", "()")) {
    there <- span_advance(x, by, sched$x, bounds = bounds)
    ok <- !is.na(there)
    expect_gt(sum(ok), n / 3)
    expect_equal(span_elapsed(x[ok], there[ok], sched$x[ok]), by[ok], tolerance = 1e-12)
  }
})

test_that("durations come as seconds, difftime or Duration, and NA gives NA", {
  day <- span_recurring("09:00", "17:00", D("2024-03-04"), D("2024-03-08"), tzone = "Europe/Berlin")
  x <- as.POSIXct("2024-03-04 16:00", tz = "Asia/Tokyo")
  want <- span_advance(x, c(3600, NA, -1800), day)
  expect_identical(attr(want, "tzone"), "Asia/Tokyo")
  expect_identical(span_advance(x, as.difftime(c(60, NA, -30), units = "mins"), day), want)
  expect_identical(span_advance(x, NA, day), .POSIXct(NA_real_, "Asia/Tokyo"))
  skip_if_not_installed("lubridate")
  expect_identical(span_advance(x, lubridate::dminutes(c(60, NA, -30)), day), want)
  # an interval vector serves as a schedule too (x is 07:00 UTC)
  iv <- lubridate::interval(as.POSIXct("2024-03-04 06:00", tz = "UTC"), as.POSIXct("2024-03-04 17:00", tz = "UTC"))
  expect_identical(span_elapsed(x, x + 86400, iv), 10 * 3600)
})

test_that("bad arguments are refused in the name of the verb", {
  day <- span_recurring("09:00", "17:00", D("2024-03-04"), D("2024-03-08"))
  x <- as.POSIXct("2024-03-04 16:00", tz = "UTC")
  expect_refusal(span_advance(x, "soon", day), "`by` must be")
  expect_refusal(span_advance(x, c(1, Inf), day), "`by[2]` is Inf")
  expect_refusal(span_advance(x, 1, day, bounds = "[)"), "`bounds` must be one of")
  expect_refusal(span_advance(17, 1, day), "`x` must be a date-time vector")
  expect_refusal(span_advance(x, 1, x), "`within` must be a span set")
  expect_refusal(span_advance(x), "`by` is absent")
  expect_refusal(span_elapsed(x, "2024-03-05", day), "`to` must be a date-time vector")
  expect_refusal(span_elapsed(rep(x, 2), rep(x, 3), day), "Can't recycle `from` (size 2) to match `to` (size 3).",
                 class = "vctrs_error_incompatible_size")
  expect_refusal(span_advance(rep(x, 2), 1:3, day), "Can't recycle `x` (size 2) to match `by` (size 3).",
                 class = "vctrs_error_incompatible_size")
  broken <- day
  vctrs::field(broken, "ends")[[1]] <- 1
  expect_refusal(span_advance(x, 1, broken), "`within` is a malformed span set")
  expect_refusal(span_elapsed(x, x, broken), "`within` is a malformed span set")
})

test_that("no window begins on a holiday", {
  # a day-by-day reference: each day that is no holiday on its own, joined
  by_days <- function(from, to, start, end, days, tz, hol) {
    d <- seq(start, end, by = "day")
    d <- d[!d %in% hol & as.POSIXlt(d)$wday %in% (days %% 7)]
    if (!length(d)) return(span_recurring(from, to, start, start - 1, tzone = tz))
    Reduce(span_union, lapply(d, function(x) span_recurring(from, to, x, x, tzone = tz)))
  }
  set.seed(231)
  tz <- "Europe/Berlin"
  for (r in 1:25) {
    from <- sample(c("00:00", "09:00", "22:00", "02:30"), 1)
    to <- sample(c("06:00", "17:00", "00:00", "03:00"), 1)
    start <- D("2024-03-20") + sample(0:20, 1)
    end <- start + sample(0:20, 1)
    days <- sort(sample(1:7, sample(1:7, 1)))
    hol <- start + sample(-2:22, sample(0:6, 1), replace = TRUE)
    got <- span_recurring(from, to, start, end, days = days, tzone = tz, except = hol)
    expect_identical(got, by_days(from, to, start, end, days, tz, hol),
                     info = paste(from, to, start, end, paste(days, collapse = ","), paste(hol, collapse = ",")))
  }
})

test_that("holidays come per row, and missing ones make a missing element", {
  start <- D("2024-03-04") # a Monday
  hol <- list(D("2024-03-05"), NULL, D(c("2024-03-04", "2024-03-06")), D(c("2024-03-06", NA)),
              NA, D("2024-03-09"))
  x <- span_recurring("09:00", "17:00", start, start + 4, except = hol)
  expect_identical(span_size(x), c(4L, 5L, 3L, NA, NA, 5L))
  expect_identical(span_recurring("09:00", "17:00", start, start + 4, except = do.call(vctrs::list_of, hol[c(1, 3)])),
                   x[c(1, 3)])
  # the same holidays for every row
  expect_identical(span_recurring(c("09:00", "10:00"), "17:00", start, start + 4, except = D("2024-03-05")),
                   span_recurring(c("09:00", "10:00"), "17:00", start, start + 4,
                                  except = list(D("2024-03-05"), D("2024-03-05"))))
  expect_refusal(span_recurring("09:00", "17:00", start, start + 4, except = "2024-03-05"),
                 "`except` must be Dates, or a list of Dates with one vector per row, not a character vector.")
  expect_refusal(span_recurring("09:00", "17:00", start, start + 4, except = list(start, Sys.time())),
                 "`except[[2]]` must be Dates, or a list of Dates with one vector per row, not a <POSIXct> object. Convert them with `as.Date()`.")
  expect_error(span_recurring("09:00", "17:00", start, start + 4, except = list(start, start, start), days = list(1, 2)),
               class = "vctrs_error_incompatible_size")
})

test_that("a real holiday calendar serves as `except`", {
  skip_if_not_installed("timeDate")
  nyse <- as.Date(timeDate::holidayNYSE(2024))
  expect_true(all(D(c("2024-03-29", "2024-05-27", "2024-07-04")) %in% nyse))
  trading <- span_recurring("09:30", "16:00", D("2024-01-01"), D("2024-12-31"), days = 1:5,
                            tzone = "America/New_York", except = nyse)
  expect_identical(span_size(trading), 252L)
  thu <- as.POSIXct("2024-03-28 15:00", tz = "America/New_York")
  expect_identical(span_advance(thu, 2 * 3600, trading), as.POSIXct("2024-04-01 10:30", tz = "America/New_York"))
})
