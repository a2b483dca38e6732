# How the class stores its elements: an element of at most one span in the
# flat fields, only longer ones in the lists, whatever made it; and records
# whose fields disagree are refused by name.

# Each element in exactly one place: flat (NA there for none) with NULL in
# both lists, or in the lists with NA in the flat fields.
expect_compact <- function(x, label = "") {
  f <- unclass(x)
  expect_named(f, c("size", "start", "end", "starts", "ends"), label = label)
  size <- f$size
  flat <- is.na(size) | size <= 1L
  one <- size %in% 1L
  expect_true(all(vapply(f$starts[flat], is.null, TRUE)) && all(vapply(f$ends[flat], is.null, TRUE)), label = label)
  expect_true(all(!is.na(f$start[one]) & !is.na(f$end[one])), label = label)
  expect_true(all(is.na(f$start[!one]) & is.na(f$end[!one])), label = label)
  expect_identical(lengths(f$starts[!flat]), size[!flat], label = label)
}

test_that("every way of making span sets stores one-span elements flat", {
  t0 <- .POSIXct(1709542800, "UTC")
  x <- spanset(t0 + c(0, 7200, NA, 100), t0 + c(3600, 9000, 0, 100))
  two <- span_union(x[1], x[2])
  made <- list(
    spanset = x, points = as_spanset(t0 + c(0, NA)), text = as_spanset(as.character(c(x, two)), tzone = "UTC"),
    union = span_union(x, two), intersect = span_intersect(x, two, bounds = "()"), setdiff = span_setdiff(two, x),
    complement = span_complement(c(x, two)), invert = span_invert(c(two, x), on_hole = "inf"),
    sift = span_sift(x), squash = span_squash(x, na_rm = TRUE), squash_by = span_squash_by(c(x, two), c(1, 1, 2, 2, 3)),
    pad = span_pad(c(x, two), 60, 60), filter = span_filter(c(x, two), min_length = 1), shift = span_shift(two, 60),
    splits = span_splits(c(x, two)), periods = span_by_period(two, "hour")$spans,
    recurring = span_recurring("09:00", "17:00", as.Date("2024-03-04") + 0:1, as.Date("2024-03-04") + 0:1),
    combined = c(two, x, NA), sliced = c(two, x)[c(5, 1, 1, 3)], init = vctrs::vec_init(x, 2)
  )
  for (nm in names(made)) expect_compact(made[[nm]], label = nm)
  if (requireNamespace("lubridate", quietly = TRUE)) {
    expect_compact(as_spanset(lubridate::interval(t0, t0 + c(60, -60, NA))), "Interval")
  }
})

test_that("a vector of one-span elements costs what its two double fields cost", {
  n <- 1e5
  t <- .POSIXct(as.double(seq_len(n)) * 60, "UTC")
  x <- spanset(t, t + 30)
  # size, start, end and two lists of NULL: 4 + 8 + 8 + 8 + 8 bytes
  expect_lt(as.numeric(object.size(x)) / n, 40)
})

test_that("the three-part record of the routines converts both ways", {
  t0 <- .POSIXct(1709542800, "Europe/Berlin")
  x <- c(spanset(t0 + c(0, NA), t0 + c(60, 0)), span_union(spanset(t0, t0 + 1), spanset(t0 + 5, t0 + 9)),
         span_setdiff(spanset(t0, t0 + 1), spanset(t0 - 1, t0 + 2)))
  rec <- as_spanset_record(x)
  expect_identical(rec, getFromNamespace("spanset_squash_by_cpp", "chronoset")(
    rec$size, rec$starts, rec$ends, as.list(seq_along(x)), FALSE))
  expect_identical(rec$size, c(1L, NA, 2L, 0L))
  expect_identical(rec$starts[[3]], as.double(t0) + c(0, 5))
  expect_null(rec$starts[[2]])
  expect_identical(rec$ends[[4]], numeric(0))
  back <- spanset_from_record(rec, tzone = "Europe/Berlin")
  expect_identical(back, x)
  # what a routine of the interface gives reads as it is
  r <- getFromNamespace("as_spanset_range_cpp", "chronoset")(t0 + c(0, NA), t0 + c(60, 0))
  expect_identical(spanset_from_record(r, tzone = "Europe/Berlin"), x[1:2])
  expect_refusal(spanset_from_record(list(size = 1L)), "`record` must be a list with the parts")
  expect_refusal(spanset_from_record(list(size = 2L, starts = list(1), ends = list(2))),
                 "`record` is a malformed span set: `starts[[1]]` has 1 value but `size[1]` is 2.")
  expect_refusal(as_spanset_record(t0), "`x` must be a span set, not a <POSIXct> object.")
})

test_that("a record whose fields disagree is an error naming the element", {
  t0 <- .POSIXct(1709542800, "UTC")
  x <- spanset(t0 + c(0, 100, 200), t0 + c(50, 150, 250))
  cases <- list(
    list(function(v) { vctrs::field(v, "starts")[[2]] <- 100; v },
         "`x` is a malformed span set: `starts[[2]]` must be NULL, since `size[2]` is 1"),
    list(function(v) { vctrs::field(v, "size")[3] <- 2L; v },
         "`x` is a malformed span set: `start[3]` must be NA, since `size[3]` is 2."),
    list(function(v) { vctrs::field(v, "end")[1] <- NA; v },
         "`x` is a malformed span set: `end[1]` is NA, but `size[1]` is 1."),
    list(function(v) { vctrs::field(v, "size")[2] <- 0L; v },
         "`x` is a malformed span set: `start[2]` must be NA, since `size[2]` is 0.")
  )
  for (case in cases) {
    bad <- case[[1]](x)
    expect_refusal(span_length(bad), case[[2]])
    expect_refusal(span_complement(bad), case[[2]])
    expect_refusal(span_start(bad), case[[2]])
    expect_refusal(span_union(bad, x), case[[2]])
  }
})
