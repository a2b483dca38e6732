# The text form for files: as.character() out, as_spanset() back in, and
# through write.csv() and read.csv().

test_that("span sets survive as.character() and write.csv() / read.csv()", {
  set.seed(20241217)
  for (tz in c("UTC", "Europe/London", "America/Chicago", "Asia/Tokyo", "")) {
    x <- random_text_spansets(300, tz)
    txt <- as.character(x)
    expect_identical(is.na(txt), is.na(x))
    expect_false(any(grepl("[, \"]", txt)))
    expect_identical(as_spanset(txt, tzone = tz), x, info = tz)
    df <- data.frame(id = seq_along(x), when = x, note = "after, \"quoted\"")
    f <- tempfile(fileext = ".csv")
    write.csv(df, f, row.names = FALSE)
    back <- read.csv(f)
    unlink(f)
    expect_identical(back$id, df$id)
    expect_identical(back$note, df$note)
    expect_identical(as_spanset(back$when, tzone = tz), x, info = tz)
  }
})

test_that("the text form is ISO 8601 with offsets, and reads leniently", {
  at <- function(x, tz) as.POSIXct(x, tz = tz)
  x <- c(span_union(spanset(at("2024-10-27 00:30", "UTC"), at("2024-10-27 01:30", "UTC")),
                    spanset(at("2024-10-28 09:00", "UTC"), at("2024-10-28 09:00:00.25", "UTC"))),
         as_spanset(at("1969-12-31 23:59:59", "UTC")))
  attr(x, "tzone") <- "Europe/Berlin"
  expect_identical(as.character(x), c(
    "2024-10-27T02:30:00+02:00/2024-10-27T02:30:00+01:00|2024-10-28T10:00:00+01:00/2024-10-28T10:00:00.250+01:00",
    "1970-01-01T00:59:59+01:00"
  ))
  attr(x, "tzone") <- "UTC"
  expect_identical(as.character(x)[[2]], "1969-12-31T23:59:59Z")
  cases <- list(
    # text, start, end (seconds)
    list("2024-03-04T09:00:00Z", 1709542800, 1709542800),
    list(" 2024-03-04 10:00:00+0100 / 2024-03-04T10:30+01 ", 1709542800, 1709544600),
    list("2024-03-04T09:00:00.5z/Inf", 1709542800.5, Inf),
    list("-Inf/+Inf", -Inf, Inf),
    list("@1e300/Inf", 1e300, Inf),
    list("-0001-12-31T00:00:00Z", -62167305600, -62167305600),
    list("+10000-01-01T00:00:00Z", 253402300800, 253402300800)
  )
  for (cs in cases) {
    y <- as_spanset(cs[[1]])
    expect_identical(unS(rec_of(y)), list(c(cs[[2]], cs[[3]])), info = cs[[1]])
    expect_identical(as_spanset(as.character(y)), y, info = cs[[1]])
  }
  # spans in any order, overlapping or touching, come out joined and sorted
  y <- as_spanset(c("2024-03-04T12:00:00Z/2024-03-04T13:00:00Z|2024-03-04T09:00:00Z/2024-03-04T10:00:00Z|2024-03-04T10:00:00Z/2024-03-04T11:00:00Z",
                    "{}", "NA", "", NA))
  expect_identical(unS(rec_of(y)), list(1709542800 + c(0, 7200, 10800, 14400), numeric(0), NA, NA, NA))
  expect_identical(as_spanset(factor(c("{}", "2024-03-04T09:00:00Z"))), as_spanset(c("{}", "2024-03-04T09:00:00Z")))
  expect_identical(attr(as_spanset("{}", tzone = "Asia/Tokyo"), "tzone"), "Asia/Tokyo")
})

test_that("text that does not read is an error naming the element", {
  bad <- list(
    c("2024-03-04T09:00:00Z", "2024-03-04T09:00:00"), "`x\\[2\\]` .*UTC offset",
    "2024-03-04", "`x\\[1\\]` .*'T' and a time of day",
    "2024-02-30T10:00:00Z", "valid calendar date",
    "2024-03-04T24:00:00Z", "valid time of day",
    "2024-03-04T10:00:00Z/2024-03-04T09:00:00Z", "start lies after its end",
    "2024-03-04T09:00:00Z, 2024-03-04T10:00:00Z", "'/', '\\|' or the end",
    "2024-03-04T09:00:00.1234567891Z", "expected one to nine decimals of a second at character 30",
    # PostgreSQL's literals round any decimals, but take no offset of 16 hours
    "[2024-03-04 09:00:00.1234567891+16,)", "PostgreSQL refuses \\(\"time zone displacement out of range\"\\)",
    "@nan", "number of seconds",
    # the display form is not for reading: brackets begin a PostgreSQL range
    "[2024-03-04 09:00, 10:00]", "PostgreSQL range or multirange: expected a UTC offset",
    "2024-03-04T09:00:00+25:00", "valid UTC offset",
    "2024-03-04T09:00:00Z|", "date-time such as"
  )
  for (i in seq(1, length(bad), by = 2)) {
    err <- tryCatch(as_spanset(bad[[i]]), error = identity)
    expect_s3_class(err, "chronoset_error_text")
    expect_match(conditionMessage(err), bad[[i + 1]], info = bad[[i]])
    expect_identical(conditionCall(err)[[1]], quote(as_spanset))
  }
  expect_error(as_spanset("{}", "UTC"), class = "rlib_error_dots_nonempty")
})
