# PostgreSQL's tstzrange and tstzmultirange literals: read by as_spanset(),
# written by format(style = "postgres"). The same against a running server
# is in test-postgres.R.

utc <- function(x) as.double(as.POSIXct(x, tz = "UTC"))

test_that("range and multirange literals read as the server writes them", {
  a <- utc("2024-03-04 08:00:00")
  b <- utc("2024-03-04 16:00:00")
  cases <- list(
    # literal, expected record element (-63517780800 is 44 BC, 15 March, noon)
    list('{["2024-03-04 09:00:00+01","2024-03-04 17:00:00+01")}', c(a, b)),
    list("[2024-03-04 09:00:00+01,2024-03-04 17:00:00+01)", c(a, b)),
    list("  ( 2024-03-04 08:00:00+00 , 2024-03-04 16:00:00Z ]  ", c(a, b)),
    list("[2024-03-04 13:30:00+05:30,2024-03-04 21:30:00+05:30]", c(a, b)),
    # a historic offset with seconds (London before 1847)
    list('["1840-01-01 00:00:00-00:01:15","1840-01-01 00:00:00-00:01:15"]', rep(utc("1840-01-01 00:01:15"), 2)),
    list("[2024-03-04 08:00:00.000001+00,2024-03-04 08:00:00.25+00]", c(a + 1e-6, a + 0.25)),
    list('["0044-03-15 12:00:00+00 BC","0001-01-01 00:00:00+00"]', c(-63517780800, -62135596800)),
    # unbounded sides and infinite bounds are open ends
    list("[2024-03-04 08:00:00+00,)", c(a, Inf)),
    list("(,2024-03-04 16:00:00+00)", c(-Inf, b)),
    list("[-infinity,infinity]", c(-Inf, Inf)),
    list('{[-infinity,"2024-03-04 08:00:00+00"),(2024-03-04 16:00:00+00,Infinity)}', c(-Inf, a, b, Inf)),
    # ranges that meet join once closed; overlapping and unsorted ones too
    list("{[2024-03-04 08:00:00+00,2024-03-04 12:00:00+00),[2024-03-04 12:00:00+00,2024-03-04 16:00:00+00)}", c(a, b)),
    list("{[2024-03-04 12:00:00+00,2024-03-04 16:00:00+00],[2024-03-04 08:00:00+00,2024-03-04 13:00:00+00]}", c(a, b)),
    # empty on the server: nothing
    list("empty", numeric(0)), list("EMPTY", numeric(0)), list("{}", numeric(0)), list("{ }", numeric(0)),
    list("[2024-03-04 08:00:00+00,2024-03-04 08:00:00+00)", numeric(0)),
    list("{(2024-03-04 08:00:00+00,2024-03-04 08:00:00+00),[2024-03-04 16:00:00+00,2024-03-04 16:00:00+00]}", c(b, b)),
    list(NA_character_, NA), list("NA", NA), list("", NA)
  )
  got <- as_spanset(vapply(cases, `[[`, "", 1))
  expect_identical(rec_of(got), do.call(S, lapply(cases, `[[`, 2)))
  expect_identical(attr(got, "tzone"), "UTC")
  # a vector may mix both text forms, told apart element by element
  expect_identical(as_spanset(c("[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00]", "2024-03-04T08:00:00Z/2024-03-04T16:00:00Z")),
                   as_spanset(rep("2024-03-04T08:00:00Z/2024-03-04T16:00:00Z", 2)))
})

test_that("malformed literals and refused open bounds name the element", {
  # text, and what the message says
  bad <- list(
    c("[2024-03-04 08:00:00+00 2024-03-04 16:00:00+00]",  "`x[2]` is not a PostgreSQL range or multirange: expected the end of the bound after its UTC offset at character 24"),
    c("[2024-03-04 08:00:00,2024-03-04 16:00:00+00]",     "expected a UTC offset ('Z' or +hh:mm) after the time, so that the time is unambiguous at character 21"),
    c("{[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00]", "expected ',' or '}' after a range at character 49"),
    c("[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00",   "expected ']' or ')' to end the range at character 47"),
    c('["2024-03-04 08:00:00+00,)',                       "expected a closing '\"'"),
    c("[2024-02-30 08:00:00+00,)",                        "expected a valid calendar date"),
    c("[2024-03-04 16:00:00+00,2024-03-04 08:00:00+00]",  "`x[2]` has a range whose lower bound lies after its upper bound, at character 1"),
    c("[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00] x", "expected the end of the text at character 49")
  )
  for (b in bad) {
    expect_error(as_spanset(c("{}", b[1])), b[2], fixed = TRUE, class = "chronoset_error_text", label = b[1])
  }
  expect_error(as_spanset(c("[2024-03-04 08:00:00+00,)", "{[2024-03-04 08:00:00+00,2024-03-04 09:00:00+00)}"),
                          open_bounds = "error"),
               "`x[2]` has a range that leaves out a bound, at character 2", fixed = TRUE)
  expect_error(as_spanset("{}", open_bounds = "open"), '`open_bounds` must be "close" or "error"', fixed = TRUE)
})

test_that("format(style = \"postgres\") writes literals that read back to the same span sets", {
  x <- SS(c(utc("2024-03-04 08:00:00"), utc("2024-03-04 16:00:00") + 0.5), numeric(0), NA,
          c(-Inf, utc("2024-10-27 00:30:00"), utc("2024-10-27 02:30:00"), Inf),
          rep(-63517780800, 2), tzone = "Europe/Berlin")
  expect_identical(format(x, style = "postgres"), c(
    '{["2024-03-04 09:00:00+01","2024-03-04 17:00:00.5+01"]}', "{}", NA,
    '{[-infinity,"2024-10-27 02:30:00+02"],["2024-10-27 03:30:00+01",infinity]}',
    '{["0044-03-15 12:53:28+00:53:28 BC","0044-03-15 12:53:28+00:53:28 BC"]}'
  ))
  expect_identical(as_spanset(format(x, style = "postgres"), tzone = "Europe/Berlin"), x)
  expect_identical(format(x, style = "text"), as.character(x))
  # the server keeps microseconds: values round to them
  y <- SS(c(1.7e9 + 0.1234561, 1.7e9 + 0.1234569), tzone = "UTC")
  expect_identical(format(y, style = "postgres"), '{["2023-11-14 22:13:20.123456+00","2023-11-14 22:13:20.123457+00"]}')
  expect_error(format(SS(c(0, 1e13), tzone = "UTC"), style = "postgres"), "Element 1 holds a time outside")
  expect_error(format(x, style = "sql"), '`style` must be "display", "text" or "postgres"', fixed = TRUE)

  # random span sets at whole microseconds, in zones with offsets of every kind
  set.seed(1)
  for (tz in c("UTC", "Asia/Kolkata", "America/St_Johns", "Europe/London")) {
    x <- random_text_spansets(300, tz)
    us <- function(v) if (is.null(v)) v else round(v * 1e6) / 1e6
    rec <- rec_of(x)
    x <- new_spanset_record(list(size = rec$size, starts = lapply(rec$starts, us), ends = lapply(rec$ends, us)), tz)
    expect_identical(as_spanset(format(x, style = "postgres"), tzone = tz), x, info = tz)
  }
})

test_that("driver columns of range classes read as they come", {
  col <- structure(c("{[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00)}", NA), class = "pq_tstzmultirange")
  expect_identical(rec_of(as_spanset(col)), S(c(utc("2024-03-04 08:00:00"), utc("2024-03-04 16:00:00")), NA))
  one <- structure("[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00)", class = "pq_tstzrange")
  expect_identical(as_spanset(one, tzone = "Europe/Berlin"),
                   as_spanset("[2024-03-04 08:00:00+00,2024-03-04 16:00:00+00]", tzone = "Europe/Berlin"))
})

test_that("a BC year of too many digits is refused, not rewritten", {
  expect_error(as_spanset(paste0("[", strrep("9", 40), "-01-01 00:00:00+00 BC,)")),
               "a year of at least 0001 before", class = "chronoset_error_text")
})

test_that("literals at the edges read as the server holds them", {
  t0 <- utc("2024-01-01 00:00:00")
  # whole seconds plus microseconds, as the reader adds them
  at <- function(secs, us) secs + us / 1e6
  cases <- list(
    # an unbounded side lies beyond the infinite bound on its side, so these
    # ranges hold the infinite time: their closures are instants
    list("[infinity,)", c(Inf, Inf)), list("(infinity,)", c(Inf, Inf)),
    list("(,-infinity]", c(-Inf, -Inf)), list("{[,-INFINITY)}", c(-Inf, -Inf)),
    list("[infinity,infinity)", numeric(0)), list("(-infinity,-infinity]", numeric(0)),
    list("{[infinity,),[2024-01-01 00:00:00+00,infinity)}", c(t0, Inf)),
    # decimals round to the microsecond as the server's rint() does: ties to
    # even, before bounds are compared
    list("[2024-01-01 00:00:00.1234565+00,2024-01-01 00:00:00.1234575+00]", at(t0, c(123456, 123458))),
    list("[2024-01-01 00:00:00.0000005+00,2024-01-01 00:00:00.0000015+00]", at(t0, c(0, 2))),
    list("[2024-01-01 00:00:00.12345678901234+00,2024-01-01 00:00:00.9999995+00]", at(t0, c(123457, 1e6))),
    list("(2024-01-01 00:00:00.1234561+00,2024-01-01 00:00:00.1234564+00)", numeric(0)),
    # the last instant and the first that the server holds, offsets short of
    # 16 hours
    list("[294277-01-01 00:30:00+01,294276-12-31 23:59:59.999999+00]", c(9224318014200, at(9224318015999, 999999))),
    list("[4714-11-23 23:00:00-01 BC,4714-11-24 00:00:00+00 BC]", rep(-210866803200, 2)),
    list("[2024-01-01 00:00:00+15:59:59,2024-01-01 00:00:00-15:59]", t0 + c(-57599, 57540))
  )
  got <- as_spanset(vapply(cases, `[[`, "", 1))
  expect_identical(rec_of(got), do.call(S, lapply(cases, `[[`, 2)))
})

test_that("what the server refuses is refused with its reason", {
  cases <- c(
    "[0000-01-01 00:00:00+00,)", "date/time field value out of range",
    "[0000-06-01 00:00:00+00 BC,)", "date/time field value out of range",
    "[2024-01-01 00:00:00+16,)", "time zone displacement out of range",
    "[2024-01-01 00:00:00-16:00,)", "time zone displacement out of range",
    "[2024-01-01 00:00:00+15:60,)", "time zone displacement out of range",
    "[294277-01-01 00:00:00+00,)", "timestamp out of range",
    "[294276-12-31 23:59:59.9999995+00,)", "timestamp out of range",
    "[294276-12-31 23:00:00-01,)", "timestamp out of range",
    "[4714-11-24 00:00:00+01 BC,)", "timestamp out of range",
    "[12345678-01-01 00:00:00+00,)", "timestamp out of range"
  )
  for (i in seq(1, length(cases), by = 2)) {
    err <- tryCatch(as_spanset(c("{}", cases[[i]])), error = identity)
    expect_s3_class(err, "chronoset_error_text")
    expect_identical(conditionMessage(err), sprintf(
      '`x[2]` has a bound that PostgreSQL refuses ("%s"), at character 2 of "%s".', cases[[i + 1]], cases[[i]]))
  }
  # a signed year is not the server's syntax
  expect_error(as_spanset("[-0001-01-01 00:00:00+00,)"), "`x[1]` is not a PostgreSQL range or multirange",
               fixed = TRUE, class = "chronoset_error_text")
})
