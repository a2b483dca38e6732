# Span-set vectors in the everyday functions of R and vctrs: sorting and
# comparing, matching, time-zone checks, printing.

# Chronological comparison written out directly: lexicographic over
# c(s1, e1, s2, e2, ...), shorter first when one begins the other.
ref_compare <- function(a, b) {
  for (j in seq_len(min(length(a), length(b)))) {
    if (a[j] < b[j]) return(-1L)
    if (a[j] > b[j]) return(1L)
  }
  sign(length(a) - length(b))
}

# Elements where a lexicographic order is easy to get wrong: a tie, an element
# that begins another, equal first starts with different first ends, an
# earlier first end behind a later first start, -Inf, -0, an instant, an empty
# and an NA element.
order_fixture <- function() {
  list(
    c(0, 10), NA, c(0, 10, 20, 30), numeric(0), c(0, 5, 40, 50), c(-Inf, 0),
    c(1, 2), c(0, 10, 20, 25), c(0, 10), c(5, 5), c(-0, 5), c(0, 5)
  )
}

# Random span sets on a coarse grid, so that ties and shared prefixes are
# common.
random_elements <- function(n) {
  lapply(seq_len(n), function(i) {
    k <- sample(0:3, 1)
    if (k == 0 && runif(1) < 0.3) return(NA)
    cumsum(sample(0:2, 2 * k, replace = TRUE)) + sample(0:2, 1)
  })
}

test_that("sorting, ranking and comparing follow the spans in time", {
  set.seed(12)
  for (els in list(order_fixture(), c(random_elements(150), NA))) {
    x <- do.call(SS, els)
    rank <- vctrs::vec_proxy_order(x)
    ok <- which(!vapply(els, function(e) length(e) == 1 && is.na(e), NA))
    expect_identical(is.na(rank), !seq_along(els) %in% ok)
    # a dense rank: agrees with the reference on every pair, no gaps
    want <- outer(ok, ok, Vectorize(function(i, j) ref_compare(els[[i]], els[[j]])))
    expect_identical(sign(outer(rank[ok], rank[ok], "-")), want)
    expect_setequal(rank[ok], seq_len(max(rank[ok])))

    o <- order(rank)
    expect_identical(order(x), o)
    expect_identical(vctrs::vec_order(x), o)
    expect_identical(rec_of(sort(x)), rec_of(x[o[!is.na(rank[o])]]))
    expect_identical(rec_of(vctrs::vec_sort(x)), rec_of(x[o]))
    expect_identical(rec_of(sort(x, decreasing = TRUE, na.last = TRUE)),
                     rec_of(x[order(rank, decreasing = TRUE)]))
    expect_identical(rec_of(range(x, na.rm = TRUE)), rec_of(x[c(o[1], o[length(ok)])]))
    expect_identical(rec_of(min(x)), S(NA))

    # Operators compare two different vectors: both sides must be read on
    # one scale, not ranked each within itself.
    y <- x[rev(seq_along(x))]
    cmp <- rank - rev(rank)
    expect_identical(vctrs::vec_compare(x, y), as.integer(sign(cmp)))
    expect_identical(x < y, cmp < 0)
    expect_identical(x >= y, cmp >= 0)
    expect_identical(x == y, cmp == 0)
  }
  x <- SS(c(100, 200), c(0, 10), c(50, 60))
  expect_identical(rec_of(max(x)), rec_of(x[1]))
  expect_identical(rec_of(min(x)), rec_of(x[2]))
  expect_true(x[2] < x[3])

  skip_if_not_installed("dplyr")
  df <- data.frame(id = 1:3, x = x)
  expect_identical(dplyr::arrange(df, x)$id, c(2L, 3L, 1L))
  expect_identical(dplyr::arrange(df, dplyr::desc(x))$id, c(1L, 3L, 2L))
})

test_that("match(), %in%, unique(), duplicated() and table() agree with vctrs", {
  set.seed(3)
  els <- c(order_fixture(), random_elements(60))
  x <- do.call(SS, els)
  # equal elements written alike (paste() writes -0 as 0)
  text <- vapply(els, paste, "", collapse = " ")
  pick <- sample(length(x), 25)
  table_ <- x[pick]
  expect_identical(match(x, table_), match(text, text[pick]))
  expect_identical(match(x, table_), vctrs::vec_match(x, table_))
  expect_identical(x %in% table_, vctrs::vec_in(x, table_))
  expect_identical(match(x[2], x), 2L)
  expect_identical(duplicated(x), duplicated(text))
  expect_identical(rec_of(unique(x)), rec_of(x[!duplicated(text)]))
  # the time zone is a label: the same spans match whatever it says
  berlin <- vctrs::vec_cast(table_, SS(tzone = "Europe/Berlin"))
  expect_identical(match(x, berlin), vctrs::vec_match(x, table_))

  # table() unpacks a lone list argument into its parts, so a record can only
  # be tabulated next to another variable or as a factor; either way, equal
  # elements are counted together and the levels are in time order.
  y <- SS(c(60, 120), c(0, 60), c(60, 120), NA, c(0, 60), c(0, 60), tzone = "UTC")
  f <- factor(y)
  expect_identical(levels(f), as.character(y[c(2, 1)]))
  expect_identical(as.vector(table(f)), c(3L, 2L))
  expect_identical(unname(as.vector(table(y, rep("a", 6)))), c(3L, 2L))
})

test_that("every time zone the package takes must be one the database knows", {
  x <- SS(c(0, 60), tzone = "UTC")
  bad <- as.POSIXct("2024-03-04 09:00", tz = "UTC")
  attr(bad, "tzone") <- "Europe/Berln"
  relabelled <- x
  attr(relabelled, "tzone") <- "Not/AZone"
  cases <- list(
    list(quote(spanset(at("09:00"), at("10:00"), tzone = "Europe/Berln")), "`tzone` is \"Europe/Berln\""),
    list(quote(spanset(tzone = "Europe/Berln")), "`tzone` is"),
    list(quote(spanset(bad, at("10:00"))), "`start` has the time zone \"Europe/Berln\""),
    list(quote(spanset(at("10:00"), bad)), "`end` has the time zone"),
    list(quote(as_spanset(bad)), "`x` has the time zone"),
    list(quote(vctrs::vec_cast(x, relabelled)), "`to` has the time zone \"Not/AZone\""),
    list(quote(c(relabelled, x)), "has the time zone \"Not/AZone\""),
    list(quote(span_within(bad, x)), "`x` has the time zone")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "chronoset_error_arg",
                 info = deparse(case[[1]]))
  }
  skip_if_not_installed("lubridate")
  iv <- lubridate::interval(at("09:00"), at("10:00"))
  iv@tzone <- "Mars/Olympus_Mons"
  expect_error(as_spanset(iv), "`x` has the time zone \"Mars/Olympus_Mons\"", fixed = TRUE,
               class = "chronoset_error_arg")
  expect_error(span_union(x, iv), "`y` has the time zone", class = "chronoset_error_arg")

  # local time and real zones still pass, with or without a given `tzone`
  expect_identical(attr(spanset(at("09:00"), at("10:00"), tzone = ""), "tzone"), "")
  expect_identical(attr(vctrs::vec_cast(x, SS(tzone = "America/New_York")), "tzone"), "America/New_York")
  expect_identical(attr(c(SS(tzone = ""), x), "tzone"), "UTC")
})

# Reads a text written by format() back into UTC seconds: the local time in
# `tz`, or, where an offset is shown, the local time less that offset.
read_back <- function(txt, tz) {
  m <- regmatches(txt, regexec("^(.*?)([+-]\\d\\d:\\d\\d(:\\d\\d)?)?$", txt))
  local <- vapply(m, `[[`, "", 2)
  off <- vapply(m, `[[`, "", 3)
  as_utc <- as.double(as.POSIXct(local, tz = "UTC"))
  in_zone <- as.double(as.POSIXct(local, tz = tz))
  sign <- ifelse(substr(off, 1, 1) == "-", -1, 1)
  parts <- strsplit(substring(off, 2), ":")
  secs <- vapply(parts, function(p) sum(as.double(p) * c(3600, 60, 1)[seq_along(p)]), 0)
  ifelse(nzchar(off), as_utc - sign * secs, in_zone)
}

test_that("no two instants print alike, across the changes of offset of several zones", {
  cases <- list(
    # zone, a UTC instant just before a change of offset
    list("Europe/Berlin", "2024-10-27 00:59"),     # clocks back one hour
    list("Europe/Berlin", "2024-03-31 00:59"),     # clocks forward
    list("America/New_York", "2024-11-03 05:59"),
    list("Australia/Lord_Howe", "2024-04-06 14:59"),  # back half an hour
    list("Europe/Moscow", "2011-03-26 22:59"),     # forward for good
    list("Europe/Berlin", "1893-03-31 23:00")      # from local mean time, at 23:06:32
  )
  # Steps of 15 minutes are looked up one by one, steps of 1 minute by the
  # hour; the odd seconds of the 20 s steps must survive either way.
  steps <- list(15 * 60, 60, 20)
  for (case in cases) for (step in steps) {
    t0 <- as.double(as.POSIXct(case[[2]], tz = "UTC"))
    v <- t0 + seq(-2 * 3600, 2 * 3600, by = step)
    x <- vctrs::vec_cast(as_spanset(.POSIXct(v, tz = "UTC")), SS(tzone = case[[1]]))
    txt <- gsub("[{}]", "", format(x, width = Inf))
    expect_false(anyDuplicated(txt) > 0, label = case[[1]])
    expect_identical(read_back(txt, case[[1]]), v, label = paste(case[[1]], case[[2]], step))
  }

  # Offsets show only where the local time is not enough: each end of a span
  # across a change, and a repeated time; elsewhere the text stays short.
  utc <- function(s) as.POSIXct(s, tz = "UTC")
  berlin <- spanset(utc(c("2024-10-27 00:00", "2024-10-27 00:00", "2024-10-27 10:00")),
                    utc(c("2024-10-27 01:30", "2024-10-27 00:15", "2024-10-27 11:00")),
                    tzone = "Europe/Berlin")
  expect_identical(format(berlin), c(
    "[2024-10-27 02:00+02:00, 02:30+01:00]",
    "[2024-10-27 02:00+02:00, 02:15+02:00]",
    "[2024-10-27 11:00, 12:00]"
  ))
  ny <- spanset(utc("2024-11-03 04:30"), utc("2024-11-03 06:45"), tzone = "America/New_York")
  expect_identical(format(ny), "[2024-11-03 00:30-04:00, 01:45-05:00]")
  # a span over the spring change: its ends differ in offset, neither repeats
  spring <- spanset(utc("2024-03-31 00:30"), utc("2024-03-31 01:30"), tzone = "Europe/Berlin")
  expect_identical(format(spring), "[2024-03-31 01:30+01:00, 03:30+02:00]")
})

test_that("printing cuts long elements to the width; format(width = Inf) keeps the whole text", {
  base <- as.double(as.POSIXct("2024-01-01", tz = "UTC"))
  starts <- base + 7200 * (0:199)
  wide <- span_squash(spanset(.POSIXct(starts, tz = "UTC"), .POSIXct(starts + 1800, tz = "UTC")))
  x <- c(wide, SS(c(0, 60)), SS(NA), wide)
  full <- format(x, width = Inf)
  expect_identical(nchar(full[[1]]), 200L * 25L + 199L * 2L)
  expect_identical(full[[1]], full[[4]])

  for (width in c(30, 60, 80, 200)) {
    out <- with_width(width, capture.output(print(x)))
    lines <- out[-1]
    m <- regmatches(lines[1], regexec("^\\[1\\] (.*), \\.\\.\\. (\\d+) more$", lines[1]))[[1]]
    expect_length(m, 3)
    shown <- m[[2]]
    # whole spans from the start of the full text, and the count of the rest
    expect_true(startsWith(full[[1]], shown))
    expect_identical(length(gregexpr("[", shown, fixed = TRUE)[[1]]) + as.integer(m[[3]]), 200L)
    # within the width unless not even one span fits
    if (width >= 60) expect_true(all(nchar(lines) <= width), label = paste("width", width))
    expect_identical(lines[2:3], c("[2] [1970-01-01 00:00, 00:01]", "[3] NA"))
  }

  skip_if_not_installed("tibble")
  tb <- tibble::tibble(id = 1:2, busy = x[1:2])
  out <- with_width(60, capture.output(print(tb)))
  expect_false(any(grepl("more variable", out)))
  expect_true(any(grepl("[2024-01-01 00:00, 00:30], ... 199 more", out, fixed = TRUE)))
  expect_true(all(nchar(out) <= 60))
})
