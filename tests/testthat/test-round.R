# span_round(): the ends of spans moved to local unit boundaries.

bt <- function(s) as.POSIXct(s, tz = "Europe/Berlin")
neg_inf <- function(tz) .POSIXct(-Inf, tz)
pos_inf <- function(tz) .POSIXct(Inf, tz)

# Each end is rounded on its own: an infinite other end never moves, so
# [-Inf, t] shows where an end at t goes and [t, Inf] where a start does.
round_ends <- function(x, unit, direction, ...) {
  tz <- attr(x, "tzone")
  list(
    start = span_start(span_round(spanset(x, pos_inf(tz)), unit, direction = direction, ...)),
    end = span_end(span_round(spanset(neg_inf(tz), x), unit, direction = direction, ...))
  )
}

# Both clock changes of 2024 in three zones with different rules: New York
# moves an hour at 02:00, Berlin at 02:00/03:00 local, Lord Howe half an hour
# (02:00 -> 02:30 in October, 02:00 -> 01:30 in April).
clock_changes <- list(
  "America/New_York" = c("2024-03-10", "2024-11-03"),
  "Europe/Berlin" = c("2024-03-31", "2024-10-27"),
  "Australia/Lord_Howe" = c("2024-10-06", "2024-04-07")
)
round_units <- list(
  list("10 secs"), list("15 mins"), list("30 mins"), list("hour"), list("2 hours"), list("day"),
  list("week"), list("week", 7), list("month"), list("quarter"), list("year")
)

test_that("ends agree with lubridate's floor_date(), ceiling_date() and round_date() across clock changes", {
  skip_if_not_installed("lubridate")
  for (z in names(clock_changes)) for (d in clock_changes[[z]]) {
    base <- as.POSIXct(paste(d, "00:00"), tz = z)
    # every 97 seconds, off every boundary, and every quarter hour, on them
    x <- c(base + seq(-6 * 3600, 30 * 3600, by = 97), base + seq(-3600, 30 * 3600, by = 900))
    for (u in round_units) {
      unit <- u[[1]]
      ws <- if (length(u) > 1) u[[2]] else 1
      label <- paste(z, d, unit, ws)
      lf <- lubridate::floor_date(x, unit, week_start = ws)
      # The boundaries are the times floor_date() gives. Up is the first of
      # them at or after a time, nearest the closer of the two around it.
      if (grepl("sec|min|hour", unit)) {
        grid <- base + seq(-7 * 3600, 32 * 3600, by = 5)
        b <- sort(unique(as.double(lubridate::floor_date(grid, unit))))
        up <- b[findInterval(as.double(x), b, left.open = TRUE) + 1]
      } else {
        # days and longer: lubridate's ceiling is that boundary already
        up <- as.double(lubridate::ceiling_date(x, unit, week_start = ws, change_on_boundary = FALSE))
      }
      near <- ifelse(up - as.double(x) <= as.double(x) - as.double(lf), up, as.double(lf))
      out <- round_ends(x, unit, "out", week_start = ws)
      inw <- round_ends(x, unit, "in", week_start = ws)
      nr <- round_ends(x, unit, "nearest", week_start = ws)
      expect_identical(as.double(out$start), as.double(lf), label = paste(label, "out start"))
      expect_identical(as.double(inw$end), as.double(lf), label = paste(label, "in end"))
      expect_identical(as.double(out$end), up, label = paste(label, "out end"))
      expect_identical(as.double(inw$start), up, label = paste(label, "in start"))
      expect_identical(as.double(nr$start), near, label = paste(label, "nearest start"))
      expect_identical(as.double(nr$end), near, label = paste(label, "nearest end"))
      # lubridate's own ceiling and rounding agree wherever its ceiling is the
      # first boundary after the time; where it is not, it has passed over
      # a boundary its floor_date() gives, or (a time on a boundary in the
      # repeated hour) gone back to the first showing.
      lc <- as.double(lubridate::ceiling_date(x, unit, week_start = ws))
      same <- lc == up
      expect_true(all(up[!same] < lc[!same] | lc[!same] < as.double(x)[!same]), label = label)
      # Releases before 1.9.5 (Debian 12 has 1.9.2) measure halfway on the
      # clock, so a 23-hour day turns at 12:00, not 11.5 hours in.
      if (utils::packageVersion("lubridate") >= "1.9.5") {
        lr <- as.double(lubridate::round_date(x, unit, week_start = ws))
        expect_identical(as.double(nr$start)[same], lr[same], label = paste(label, "round_date"))
      }
    }
  }
})

test_that("where lubridate's ceiling_date() passes over a boundary, rounding up stops at it", {
  # times given in UTC, rounded on the clock of `tz`
  at <- function(s, tz) .POSIXct(as.double(as.POSIXct(s, tz = "UTC")), tz)
  cases <- list(
    # the repeated hour is two hours: 01:00 EST begins the second
    list(at("2024-11-03 05:20", "America/New_York"), "hour", "2024-11-03 06:00"),
    # 02:50 CEST: the next quarter hour is 02:00 CET
    list(at("2024-10-27 00:50", "Europe/Berlin"), "15 mins", "2024-10-27 01:00"),
    # the moment the clocks resume begins the period of a skipped boundary
    list(at("2024-03-10 07:00", "America/New_York"), "2 hours", "2024-03-10 07:00"),
    list(at("2024-10-05 15:30", "Australia/Lord_Howe"), "hour", "2024-10-05 15:30"),
    # counts restart each hour, so the last step of "7 mins" is 4 minutes
    list(at("2024-06-03 07:57", "Europe/Berlin"), "7 mins", "2024-06-03 08:00")
  )
  for (k in cases) {
    got <- round_ends(k[[1]], k[[2]], "out")$end
    expect_identical(as.double(got), as.double(as.POSIXct(k[[3]], tz = "UTC")),
                     label = paste(format(k[[1]], "%F %T %Z"), k[[2]]))
  }
})

test_that("spans that round to nothing drop, instants stay, and meeting spans join", {
  x <- spanset(bt(c("2024-03-04 09:05", "2024-03-04 09:20", "2024-03-04 11:52")),
               bt(c("2024-03-04 09:14", "2024-03-04 09:31", "2024-03-04 12:01")))
  one <- span_squash(x)
  expect_identical(span_round(one, "15 mins"),
                   span_squash(spanset(bt(c("2024-03-04 09:00", "2024-03-04 11:45")),
                                       bt(c("2024-03-04 09:45", "2024-03-04 12:15")))))
  # inside one unit: gone; across one boundary: that boundary
  expect_identical(span_round(x, "15 mins", direction = "in"),
                   c(span_setdiff(x[1], x[1]), spanset(bt("2024-03-04 09:30"), bt("2024-03-04 09:30")),
                     spanset(bt("2024-03-04 12:00"), bt("2024-03-04 12:00"))))
  expect_identical(span_size(span_round(one, "15 mins", direction = "in")), 2L)
  expect_identical(span_round(one, "day", direction = "in"), span_setdiff(one, one))
  # halfway goes up; two ends nearest the same boundary make an instant
  near <- spanset(c(bt("2024-03-04 09:07:30"), bt("2024-03-04 09:01")), bt(c("2024-03-04 09:08", "2024-03-04 09:06")))
  expect_identical(span_round(near, "15 mins", direction = "nearest"),
                   spanset(bt(c("2024-03-04 09:15", "2024-03-04 09:00")), bt(c("2024-03-04 09:15", "2024-03-04 09:00"))))
})

test_that("rounded elements are the rounded spans joined, in normal form", {
  skip_if_not_installed("lubridate")
  set.seed(11)
  n <- 300
  t0 <- as.double(bt("2024-06-03 00:00"))
  k <- sample(0:4, n, replace = TRUE)
  k[c(5, 9)] <- 0
  key <- rep(seq_len(n), k)
  pts <- unlist(lapply(k, function(m) sort(t0 + sample(0:(3 * 86400), 2 * m))))
  long <- data.frame(key = key, start = .POSIXct(pts[c(TRUE, FALSE)], "Europe/Berlin"),
                     end = .POSIXct(pts[c(FALSE, TRUE)], "Europe/Berlin"))
  x <- span_squash_by(spanset(long$start, long$end), split(seq_along(key), factor(key, levels = seq_len(n))))
  hole <- span_setdiff(x[1], x[1])
  x[k == 0] <- hole
  x[c(5, 9)] <- NA
  for (unit in c("15 mins", "hour", "day")) for (dir in c("out", "in", "nearest")) {
    lo <- switch(dir, out = lubridate::floor_date(long$start, unit), "in" = lubridate::ceiling_date(long$start, unit),
                 nearest = lubridate::round_date(long$start, unit))
    hi <- switch(dir, out = lubridate::ceiling_date(long$end, unit), "in" = lubridate::floor_date(long$end, unit),
                 nearest = lubridate::round_date(long$end, unit))
    keep <- lo <= hi
    want <- rep(hole, n)
    kept <- split(which(keep), long$key[keep])
    for (i in names(kept)) want[as.integer(i)] <- span_squash(spanset(lo[kept[[i]]], hi[kept[[i]]]))
    want[c(5, 9)] <- NA
    got <- span_round(x, unit, direction = dir)
    expect_identical(got, want, label = paste(unit, dir))
    # apart: no two spans of an element touch
    g <- span_unnest(got, on_empty = "drop")
    same <- g$key[-1] == g$key[-nrow(g)]
    expect_true(all(as.double(g$start[-1][same]) > as.double(g$end[-nrow(g)][same])))
    expect_true(any(same))
  }
})

test_that("missing, empty and infinite stay; the result keeps the zone of x", {
  tz <- "Europe/Berlin"
  a <- spanset(bt("2024-03-04 09:10"), bt("2024-03-04 10:00"))
  x <- c(spanset(neg_inf(tz), pos_inf(tz)), NA, span_setdiff(a, a),
         spanset(neg_inf(tz), bt("2024-03-04 09:10")), spanset(bt("2024-03-04 09:10"), pos_inf(tz)))
  for (dir in c("out", "in", "nearest")) {
    got <- span_round(x, "hour", direction = dir)
    expect_identical(got[1:3], x[1:3])
    expect_identical(as.double(span_start(got[4])), -Inf)
    expect_identical(as.double(span_end(got[5])), Inf)
  }
  # the days of New York's clock, shown in Berlin
  stay <- spanset(bt("2024-03-04 03:00"), bt("2024-03-06 09:00"))
  got <- span_round(stay, "day", tzone = "America/New_York", direction = "in")
  expect_identical(attr(span_start(got), "tzone"), "Europe/Berlin")
  expect_identical(got, spanset(bt("2024-03-04 06:00"), bt("2024-03-06 06:00")))
  expect_identical(span_round(stay[0], "day"), stay[0])
})

test_that("intervals and date-time points round as the span sets they stand for", {
  a <- bt(c("2024-03-04 09:10", "2024-03-04 10:00", NA))
  b <- bt(c("2024-03-04 11:20", "2024-03-04 10:00", NA))
  want <- span_round(spanset(a, b), "hour")
  if (requireNamespace("lubridate", quietly = TRUE)) {
    expect_identical(span_round(lubridate::interval(a, b), "hour"), want)
  }
  if (requireNamespace("ivs", quietly = TRUE)) {
    expect_identical(span_round(ivs::iv(a[1:2], b[1:2] + c(0, 1)), "hour"),
                     span_round(spanset(a[1:2], b[1:2] + c(0, 1)), "hour"))
  }
  # a point becomes the hour that holds it, one on a boundary an instant
  expect_identical(span_round(a, "hour"),
                   spanset(bt(c("2024-03-04 09:00", "2024-03-04 10:00", NA)),
                           bt(c("2024-03-04 10:00", "2024-03-04 10:00", NA))))
  expect_identical(span_size(span_round(a, "hour", direction = "in")), c(0L, 1L, NA))
  # a Date is midnight UTC
  expect_identical(span_round(as.Date("2024-03-04"), "month"),
                   spanset(as.POSIXct("2024-03-01", tz = "UTC"), as.POSIXct("2024-04-01", tz = "UTC")))
})

test_that("bad arguments are errors that name them", {
  x <- spanset(bt("2024-03-04 09:10"), bt("2024-03-04 10:00"))
  cases <- list(
    list(quote(span_round(x, "fortnight")), "`unit` must be"),
    list(quote(span_round(x, "0 mins")), "`unit` must be"),
    list(quote(span_round(x, "25 hours")), "`unit` must be"),
    list(quote(span_round(x, 900)), "`unit` must be a single string"),
    list(quote(span_round(x, c("hour", "day"))), "`unit` must be a single string"),
    list(quote(span_round(x, NA_character_)), "`unit` must be a single string"),
    list(quote(span_round(x)), "`unit` is absent"),
    list(quote(span_round(x, "hour", direction = "up")), '`direction` must be one of "out", "in" or "nearest"'),
    list(quote(span_round(x, "hour", direction = c("out", "in"))), "`direction` must be one of"),
    list(quote(span_round(x, "hour", tzone = "Not/AZone")), "`tzone` is \"Not/AZone\""),
    list(quote(span_round(x, "hour", tzone = 1)), "`tzone` must be a single string"),
    list(quote(span_round(x, "week", week_start = 8)), "`week_start` must be a weekday"),
    list(quote(span_round(1:3, "hour")), "`x` must be a span set"),
    list(quote(span_round(spanset(bt("2024-03-04 09:00"), .POSIXct(3e11, "Europe/Berlin")), "day")),
         "`x\\[1\\]` reaches 300000000000 seconds, outside the years 1 to 9999")
  )
  for (k in cases) {
    err <- tryCatch(eval(k[[1]]), error = function(e) e)
    expect_s3_class(err, "chronoset_error_arg")
    expect_match(conditionMessage(err), k[[2]], fixed = !grepl("\\\\", k[[2]]), label = deparse(k[[1]]))
  }
})
