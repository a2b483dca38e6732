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
