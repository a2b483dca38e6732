# Text written without UTC offsets is local time in `tzone`, resolved across
# the changes of the clocks as span_recurring() resolves its windows.

test_that("local times read in their zone, across both changes of the clocks", {
  utc <- function(...) as.character(as_spanset(c(...), tzone = "UTC"))
  cases <- list(
    # text, zone, nonexistent, ambiguous, the same instants in UTC
    list("2024-07-01 09:00/2024-07-01 17:00", "Europe/Berlin", "roll-forward", "earliest",
         "2024-07-01T07:00:00Z/2024-07-01T15:00:00Z"),
    # autumn: 02:30 comes twice in Berlin
    list("2024-10-27 01:30/2024-10-27 02:30", "Europe/Berlin", "roll-forward", "earliest",
         "2024-10-26T23:30:00Z/2024-10-27T00:30:00Z"),
    list("2024-10-27 01:30/2024-10-27 02:30", "Europe/Berlin", "roll-forward", "latest",
         "2024-10-26T23:30:00Z/2024-10-27T01:30:00Z"),
    list("2024-10-27 01:30/2024-10-27 02:30", "Europe/Berlin", "roll-forward", "NA", NA),
    # spring: 02:30 never shows in Berlin, nor 02:00-02:59 in New York
    list("2024-03-31 02:30/2024-03-31 04:00", "Europe/Berlin", "roll-forward", "earliest",
         "2024-03-31T01:00:00Z/2024-03-31T02:00:00Z"),
    list("2024-03-31 02:30/2024-03-31 04:00", "Europe/Berlin", "roll-backward", "earliest",
         "2024-03-31T00:59:59Z/2024-03-31T02:00:00Z"),
    list("2024-03-31 02:30/2024-03-31 04:00", "Europe/Berlin", "NA", "earliest", NA),
    list("2024-03-10 02:15:30.5/2024-03-10 03:15:30.5", "America/New_York", "roll-forward", "earliest",
         "2024-03-10T07:00:00Z/2024-03-10T07:15:30.500Z"),
    list("2024-11-03 01:15", "America/New_York", "roll-forward", "latest", "2024-11-03T06:15:00Z"),
    # offsets in the same text are read as written; both PostgreSQL forms
    list("2024-07-01 09:00/2024-07-01T17:00:00Z", "Europe/Berlin", "roll-forward", "earliest",
         "2024-07-01T07:00:00Z/2024-07-01T17:00:00Z"),
    list("{[2024-07-01 09:00,2024-07-01 10:00),[\"2024-07-01 12:00\",)}", "Asia/Kolkata", "roll-forward", "earliest",
         "2024-07-01T03:30:00Z/2024-07-01T04:30:00Z|2024-07-01T06:30:00Z/Inf"),
    # beyond the years most data lies in
    list("1850-07-01 12:00/2300-07-01 12:00", "Europe/Berlin", "roll-forward", "earliest",
         "1850-07-01T11:06:32Z/2300-07-01T10:00:00Z")
  )
  for (cs in cases) {
    got <- as_spanset(cs[[1]], tzone = cs[[2]], nonexistent = cs[[3]], ambiguous = cs[[4]])
    expect_identical(attr(got, "tzone"), cs[[2]])
    want <- if (is.na(cs[[5]])) as_spanset(NA_character_) else as_spanset(cs[[5]])
    expect_identical(unclass(as_spanset(got, tzone = "UTC")), unclass(want),
                     label = paste(cs[1:4], collapse = " "))
  }
})

test_that("a column of zones reads each element in its own, in one call", {
  when <- c("2024-07-01 09:00/2024-07-01 10:00", "2024-07-01 09:00/2024-07-01 10:00", NA,
            "2024-07-01 09:00/2024-07-01 10:00")
  zone <- c("Europe/Berlin", "America/New_York", "UTC", "Europe/Berlin")
  got <- as_spanset(when, tzone = zone)
  expect_identical(attr(got, "tzone"), "UTC")
  expect_identical(as.character(got), c("2024-07-01T07:00:00Z/2024-07-01T08:00:00Z",
                                        "2024-07-01T13:00:00Z/2024-07-01T14:00:00Z", NA,
                                        "2024-07-01T07:00:00Z/2024-07-01T08:00:00Z"))
  # one zone throughout labels the result with it
  expect_identical(attr(as_spanset(when[c(1, 4)], tzone = zone[c(1, 4)]), "tzone"), "Europe/Berlin")
  # an element that does not read is named by its own position
  expect_error(as_spanset(c(when[1:2], "2024-10-27 02:30"), tzone = c(zone[1:2], "Europe/Berlin"),
                          ambiguous = "error"),
               "`x[3]` is not a span set in text form: expected a local time that the clocks of `tzone` show once",
               fixed = TRUE, class = "chronoset_error_text")
})

test_that("local text is refused without a zone, or with a bad one, in as_spanset()'s name", {
  cases <- list(
    list(quote(as_spanset("2024-07-01 09:00")), "Name the zone of times written without an offset with `tzone`"),
    list(quote(as_spanset("2024-03-31 02:30", tzone = "Europe/Berlin", nonexistent = "error")),
         "not one they skip (see `nonexistent`)"),
    list(quote(as_spanset(c("a", "b", "c"), tzone = c("UTC", "UTC"))),
         "`tzone` must be a single zone name, or for text one per element (3), not a character vector of length 2."),
    list(quote(as_spanset(c("a", "b"), tzone = c("UTC", NA))), "`tzone[2]` is NA"),
    list(quote(as_spanset("a", tzone = "Mars/Olympus")), "\"Mars/Olympus\", which is not a known time zone name"),
    list(quote(as_spanset("a", tzone = "UTC", ambiguous = "first")), "`ambiguous` must be one of")
  )
  for (cs in cases) {
    cnd <- expect_error(eval(cs[[1]]), cs[[2]], fixed = TRUE, class = "chronoset_error_arg",
                        label = deparse1(cs[[1]]))
    expect_identical(conditionCall(cnd)[[1]], quote(as_spanset))
  }
})

test_that("local times far from today read back as written, or are refused naming the years read", {
  # The years either side of where the zone database stops, and the ends of
  # the years read, in zones that change their clocks north and south of the
  # equator, by a half hour, or never.
  years <- c(1, 0, -1, -4713, 2401, 2799, 2800, 9999, 10000, 32768, 40000, 294276)
  zones <- c("Europe/Berlin", "America/New_York", "Australia/Sydney", "Australia/Lord_Howe", "Asia/Kolkata")
  day <- c("01-15 09:17:30", "07-01 16:45:00")
  g <- expand.grid(year = years, day = day, zone = zones, stringsAsFactors = FALSE)
  year_in <- ifelse(g$year < 0, sprintf("-%04d", -g$year), sprintf("%04d", g$year))
  year_out <- ifelse(g$year > 9999, paste0("+", year_in), year_in)
  got <- mapply(function(text, zone) as.character(as_spanset(text, tzone = zone)),
                paste0(year_in, "-", g$day), g$zone)
  want <- paste0(year_out, "-", sub(" ", "T", g$day))
  expect_identical(unname(substr(got, 1, nchar(want))), want)

  # the instants themselves, not only their text: summer and winter time in
  # Berlin far ahead, and its local mean time (+00:53:28) long before the
  # zone began; the calendar repeats every 400 years (146097 days)
  day_of <- function(y, md) as.numeric(as.Date(paste0("2000-", md))) + (y - 2000) / 400 * 146097
  x <- as_spanset(c("10000-07-01 09:00", "42000-01-01 00:30", "-4000-07-01 09:00"), tzone = "Europe/Berlin")
  expect_identical(unname(unlist(rec_of(x)$starts)),
                   c(day_of(10000, "07-01") * 86400 + 7 * 3600, day_of(42000, "01-01") * 86400 - 1800,
                     day_of(-4000, "07-01") * 86400 + 9 * 3600 - 3208))

  # outside 4714 BC to 294276 AD, a local time is refused, never moved
  for (text in c("-32768-07-01 09:00", "294277-01-01 00:00", "2024-07-01 09:00|-4714-12-31 23:59",
                 "[294277-01-01 00:00,)")) {
    expect_error(as_spanset(c("{}", text), tzone = "Europe/Berlin"),
                 "`x[2]` has a local time outside the years 4714 BC to 294276 AD", fixed = TRUE,
                 class = "chronoset_error_text", label = text)
  }
  # with an offset, any year reads as written
  expect_identical(as.character(as_spanset("-32768-07-01T09:00:00+01:00", tzone = "UTC")),
                   "-32768-07-01T08:00:00Z")
})

test_that("a reversed span in text is refused, swapped or made NA as on_reversed says", {
  # 01:50 then 01:10 in the hour New York repeats: both read in its first
  # occurrence, the end comes first
  text <- c("2024-11-03 01:50:00/2024-11-03 01:10:00", "2024-11-03 09:00/2024-11-03 10:00",
            "{[2024-07-01 12:00,2024-07-01 11:00)}")
  ny <- function(...) as.double(as.POSIXct(c(...), tz = "America/New_York"))
  cases <- list(
    list("swap", S(ny("2024-11-03 01:10:00", "2024-11-03 01:50:00"), ny("2024-11-03 09:00", "2024-11-03 10:00"),
                   ny("2024-07-01 11:00", "2024-07-01 12:00"))),
    list("na", S(NA, ny("2024-11-03 09:00", "2024-11-03 10:00"), NA))
  )
  for (cs in cases) {
    expect_identical(rec_of(as_spanset(text, tzone = "America/New_York", on_reversed = cs[[1]])), cs[[2]],
                     label = cs[[1]])
  }
  # without offsets or with them, own form or PostgreSQL's, the refusal names
  # the element and the way out, not a format to convert from
  reversed <- c(text[c(1, 3)], "2024-11-03T01:50:00-04:00/2024-11-03T01:10:00-04:00",
                "[2024-07-01 12:00:00-04,2024-07-01 11:00:00-04]")
  for (x in reversed) {
    err <- tryCatch(as_spanset(c("{}", x), tzone = "America/New_York"), error = identity)
    expect_s3_class(err, "chronoset_error_reversed")
    expect_match(conditionMessage(err), "^`x\\[2\\]` has a (span|range) whose .* Use `on_reversed = \"swap\"`",
                 info = x)
    expect_no_match(conditionMessage(err), "as.POSIXct", fixed = TRUE)
  }
  expect_error(as_spanset("2024-03-04T10:00:00Z/2024-03-04T09:00:00Z"), "on_reversed", class = "chronoset_error_reversed")
  err <- tryCatch(as_spanset("[2024-03-04 08:00:00+00,2024-03-04 09:00:00+00)", open_bounds = "error"), error = identity)
  expect_no_match(conditionMessage(err), "as.POSIXct", fixed = TRUE)
  expect_error(as_spanset("{}", on_reversed = "drop"), '`on_reversed` must be one of "error", "swap" or "na"',
               fixed = TRUE, class = "chronoset_error_arg")
})
