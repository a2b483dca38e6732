# Every argument that groups reads its groups by one rule; each kind of key
# must make the groups that its as.character() text makes.

test_that("every kind of grouping key gives the groups of its text, in the documented order", {
  x <- SS(c(0, 1), c(10, 12), c(20, 21), c(30, 33), c(40, 44), c(50, 55))
  chr <- c("b", "a", "b", "c", "a", "c")
  t0 <- as.POSIXct("2024-03-04 09:00", tz = "UTC")
  hour <- t0 + 3600 * match(chr, c("a", "b", "c"))
  # order: the text's byte order, except that factor levels come in level order
  cases <- list(
    character = list(key = chr, text = chr),
    factor = list(key = factor(chr, levels = c("c", "a", "b")), text = chr,
                  order = c("c", "a", "b")),
    POSIXlt = list(key = as.POSIXlt(hour), text = as.character(hour)),
    spanset = list(key = spanset(hour, hour + 60), text = as.character(hour)),
    data_frame = list(key = data.frame(k = chr, n = nchar(chr)), text = paste(chr, 1)),
    positions = list(key = list(c(2L, 5L), c(1, 3), c(4L, 6L)), text = c("2", "1", "2", "3", "1", "3"))
  )
  if (requireNamespace("clock", quietly = TRUE)) {
    ymd <- clock::year_month_day(2024, match(chr, c("a", "b", "c")))
    cases$year_month_day <- list(key = ymd, text = as.character(ymd))
  }
  for (kind in names(cases)) {
    case <- cases[[kind]]
    want_text <- case$text
    if (!is.null(case$order)) want_text <- factor(case$text, levels = case$order)
    # the text groups in byte order; a factor's in its level order
    want <- span_squash_by(x, if (is.factor(want_text)) as.integer(want_text) else want_text)
    expect_identical(span_squash_by(x, case$key), want, label = kind)
    want_cov <- span_coverage(x, by = if (is.factor(want_text)) as.integer(want_text) else want_text)
    got_cov <- span_coverage(x, by = case$key)
    expect_identical(got_cov[c("start", "end", "count")], want_cov[c("start", "end", "count")], label = kind)
    # the joins pair needles and haystack elements of equal keys
    if (kind != "positions") {
      expect_identical(span_locate_overlaps(x, x, needles_by = case$key, haystack_by = case$key,
                                            no_match = "drop"),
                       span_locate_overlaps(x, x, needles_by = chr, haystack_by = chr, no_match = "drop"),
                       label = kind)
    }
  }
})

test_that("lists that are not position groups, and non-vectors, are refused alike by every verb", {
  x <- SS(c(0, 1), c(10, 12), c(20, 21), c(30, 33))
  cases <- list(
    list(list(1:2, 2:3), "`by[[2]][1]` names row 2 of `x` again, already in `by[[1]]`"),
    list(list(c(1L, 1L)), "`by[[1]][2]` names row 1 of `x` again, already earlier in the same group"),
    # key columns in the aggregate() style: valid positions, each repeated
    list(list(c(1L, 1L, 2L, 2L), c(3L, 4L, 3L, 4L)), "To group by the values of several vectors, pass them as a data frame"),
    list(list(1.5), "`by[[1]][1]` must be a position in `x`, from 1 to 4, not 1.5."),
    list(list(1L, c("a", "b")), "`by[[2]]` must be a vector of row positions, not a character vector"),
    list(list(factor(c("a", "b"))), "`by[[1]]` must be a vector of row positions, not a <factor> object"),
    list(mean, "`by` must be a grouping vector, a data frame of grouping columns or a plain list of row positions, not a function."),
    list(c("a", "b"), "`by` must have the size of `x` (4) to group it, not size 2.")
  )
  for (case in cases) {
    expect_refusal(span_squash_by(x, case[[1]]), case[[2]])
    expect_refusal(span_coverage(x, by = case[[1]]), case[[2]])
    expect_refusal(span_splits(x, by = case[[1]]), case[[2]])
  }
  expect_refusal(span_count_overlaps(x, needles_by = list(1:2, 2:3)),
                 "`needles_by[[2]][1]` names row 2 of `needles` again")
})

test_that("position groups in a join pair group g with group g; other rows match nothing", {
  x <- SS(c(0, 10), c(5, 15), c(0, 10), c(5, 15))
  got <- span_locate_overlaps(x, x, needles_by = list(1:2, 3L), haystack_by = list(2L, 3:4))
  expect_identical(got$haystack, c(2L, 2L, 3L, 4L, NA))
  expect_refusal(span_locate_overlaps(x, x, needles_by = list(1:2), haystack_by = 1:4),
                 "`needles_by` is a list of row positions but `haystack_by` is not")
  expect_refusal(span_locate_overlaps(x, x, needles_by = list(1:2), haystack_by = list(1L, 2L)),
                 "must list the same number of position groups")
})
