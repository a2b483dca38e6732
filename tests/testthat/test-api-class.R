# The span-set vector class: constructors, vctrs behaviour and printing.

test_that("spanset() reads ranges in either order on request and recycles a size-1 end", {
  x <- spanset(at(c("09:00", "12:00", NA)), at(c("10:00", "11:00", "13:00")), on_reversed = "swap")
  expect_true(is_spanset(x))
  expect_identical(rec_of(x), rec_of(SS(c(32400, 36000) + 1709510400, c(39600, 43200) + 1709510400, NA)))
  y <- spanset(at(c("08:00", "09:00")), at("12:00"))
  expect_identical(span_end(y), at(c("12:00", "12:00")))
  # the time zone comes from the data unless given
  expect_identical(attr(spanset(at("08:00", "Europe/Berlin"), at("09:00")), "tzone"), "Europe/Berlin")
  expect_identical(attr(spanset(at("08:00"), at("09:00"), tzone = "Asia/Tokyo"), "tzone"), "Asia/Tokyo")
  expect_identical(length(spanset()), 0L)
  expect_false(is_spanset(at("08:00")))
})

test_that("as_spanset() takes points, lubridate intervals and span sets", {
  p <- at(c("09:00", NA), "Europe/Berlin")
  x <- as_spanset(p)
  expect_identical(rec_of(x), cpp("as_spanset_point_cpp")(p))
  expect_identical(attr(x, "tzone"), "Europe/Berlin")
  expect_identical(as_spanset(x), x)

  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at(c("10:00", "08:00"), "Asia/Tokyo"), at(c("09:00", NA), "Asia/Tokyo"))
  y <- as_spanset(iv)
  expect_identical(rec_of(y), cpp("as_spanset_intvl_cpp")(lubridate::int_start(iv), lubridate::int_length(iv)))
  expect_identical(format(y), c("[2024-03-04 09:00, 10:00]", NA))
  expect_identical(attr(y, "tzone"), "Asia/Tokyo")
})

test_that("subsetting, rep() and assignment keep the time zone and the record consistent", {
  x <- SS(c(1, 2, 3, 4), numeric(0), NA, c(5, 5), tzone = "Europe/Berlin")
  for (y in list(x[c(4, 1)], rep(x, 2), x[[2]], vctrs::vec_slice(x, 3:4))) {
    expect_identical(attr(y, "tzone"), "Europe/Berlin")
    expect_well_formed(rec_of(y))
  }
  expect_identical(rec_of(x[c(4, 1)]), S(c(5, 5), c(1, 2, 3, 4)))
  expect_identical(rec_of(rep(x[2:3], times = 2)), S(numeric(0), NA, numeric(0), NA))
  x[2] <- SS(c(7, 8), tzone = "UTC")
  expect_identical(rec_of(x), S(c(1, 2, 3, 4), c(7, 8), NA, c(5, 5)))
  expect_identical(attr(x, "tzone"), "Europe/Berlin")
})

test_that("c() of two time zones keeps the first that is not local time", {
  utc <- SS(c(1, 2), tzone = "UTC")
  berlin <- SS(c(3, 4), tzone = "Europe/Berlin")
  local <- SS(c(5, 6), tzone = "")
  expect_identical(attr(c(utc, berlin), "tzone"), "UTC")
  expect_identical(attr(c(berlin, utc), "tzone"), "Europe/Berlin")
  expect_identical(attr(c(local, berlin), "tzone"), "Europe/Berlin")
  expect_identical(rec_of(c(local, berlin, utc)), S(c(5, 6), c(3, 4), c(1, 2)))
  expect_error(c(utc, 1), class = "vctrs_error_incompatible_type")
})

test_that("NA elements are missing everywhere and propagate through the verbs", {
  x <- c(SS(c(1, 2), numeric(0)), NA)
  expect_identical(is.na(x), c(FALSE, FALSE, TRUE))
  expect_identical(rec_of(x), S(c(1, 2), numeric(0), NA))
  expect_identical(rec_of(vctrs::vec_init(x, 2)), S(NA, NA))
  expect_identical(format(x), c("[1970-01-01 00:00:01, 00:00:02]", "{}", NA))
  expect_identical(rec_of(span_complement(x)), S(c(-Inf, 1, 2, Inf), c(-Inf, Inf), NA))
  expect_identical(span_overlaps(x, SS(c(0, 10))), c(TRUE, FALSE, NA))
})

test_that("zero-length span sets work with every verb shape", {
  z <- SS(tzone = "Asia/Tokyo")
  expect_identical(format(z), character())
  expect_identical(rec_of(span_complement(z)), S())
  expect_identical(span_start(z), .POSIXct(double(), tz = "Asia/Tokyo"))
  expect_identical(span_lengths(z), list())
  expect_identical(rec_of(span_squash(z)), S(numeric(0)))
  expect_identical(nrow(span_unnest(z)), 0L)
  expect_identical(rec_of(c(z, z)), S())
})

test_that("span sets sit in data frames", {
  x <- SS(c(0, 60), NA, tzone = "UTC")
  df <- data.frame(id = 1:2, x = x)
  expect_true(is_spanset(df$x))
  expect_identical(rec_of(df$x[2:1]), S(NA, c(0, 60)))
  expect_identical(rec_of(vctrs::vec_rbind(df, df)$x), S(c(0, 60), NA, c(0, 60), NA))
})

test_that("base rbind() of data frames with span-set columns binds as vctrs does", {
  x <- SS(c(0, 60), NA, tzone = "UTC")
  frames <- list(
    utc = data.frame(id = 1:2, x = x),
    local = data.frame(id = 3L, x = SS(c(5, 6, 8, 9), tzone = "")),
    tokyo = data.frame(id = 4:6, x = SS(numeric(0), c(-Inf, 0), c(1, 1), tzone = "Asia/Tokyo")),
    empty = data.frame(id = integer(), x = SS(tzone = "Europe/Berlin")),
    instants = data.frame(id = 7L, x = .POSIXct(30, "UTC"))
  )
  # which frame comes first decides the zone, for either way of binding
  orders <- list(
    c("utc", "utc"), c("utc", "local", "tokyo"), c("local", "tokyo"), c("tokyo", "utc", "local"),
    c("utc", "empty", "tokyo"), c("local", "instants"), c("tokyo", "instants", "utc")
  )
  for (o in orders) {
    got <- do.call(rbind, unname(frames[o]))
    want <- do.call(vctrs::vec_rbind, unname(frames[o]))
    expect_identical(got$x, want$x, label = paste(o, collapse = ", "))
    expect_identical(got$id, want$id)
  }
  # assigning inside the vector keeps its zone, as for any vctrs vector
  y <- x
  y[2] <- SS(c(1, 2), tzone = "Asia/Tokyo")
  expect_identical(attr(y, "tzone"), "UTC")
  expect_identical(rec_of(y), S(c(0, 60), c(1, 2)))
  y[4] <- SS(c(3, 4))
  expect_identical(rec_of(y), S(c(0, 60), c(1, 2), NA, c(3, 4)))
})

test_that("printing shows NA, holes, instants, infinite ends and several spans", {
  x <- c(
    spanset(at("09:00", "Europe/Berlin"), at("10:30", "Europe/Berlin")),
    # two spans, the second ending on the next day
    SS(as.double(at(c("09:00", "10:00", "13:00", "23:00"))) + c(0, 0, 0, 7200)),
    as_spanset(at("12:00")),
    SS(numeric(0), NA, c(-Inf, 0, as.double(at("18:00")), Inf))
  )
  expect_snapshot({
    x
    format(x)
    data.frame(x = x[1:3])
    x[0]
    SS(c(0, 1.5), tzone = "UTC")
    SS(c(0, 86400, 172800, 172800), tzone = "UTC")
  })
})

test_that("base data frames print long elements cut to the console, as tibbles do", {
  long <- SS(as.vector(rbind(seq(0, 7200 * 59, 7200), seq(0, 7200 * 59, 7200) + 3600)), c(0, 60))
  out <- with_width(60, capture.output(print(data.frame(id = 1:2, when = long))))
  expect_true(all(nchar(out) <= 60 + 6))
  expect_match(out[[2]], ", ... 5[0-9] more$")
  expect_false(any(grepl("more", format(long, width = Inf), fixed = TRUE)))
  expect_identical(nchar(format(long, width = 40)) <= 40, c(TRUE, TRUE))
  expect_error(format(long, width = "wide"), "`width` must be a single number")
})

test_that("arithmetic on span sets points to the verbs that do what it would", {
  x <- SS(c(0, 60))
  for (e in list(quote(x + 3600), quote(3600 + x), quote(x - 60))) {
    expect_error(eval(e), "use `span_shift\\(x, by\\)`", class = "chronoset_error_arith")
  }
  expect_error(x * 2, "Span sets do not take `\\*`. Span sets combine with `span_union\\(\\)`",
               class = "chronoset_error_arith")
})
