# Every argument that takes a length of time reads the same forms.

test_that("every duration argument reads text, difftime, Duration and seconds alike", {
  x <- SS(c(0, 600, 4000, 4600))
  forms <- list(
    list(1800, "30 mins", "30 minutes", "0.5 hours", "1800s", " 1800 secs ",
         as.difftime(30, units = "mins")),
    list(86400 * 7, "1 week", "7 days", "168 h", "1.68e2 hours")
  )
  if (requireNamespace("lubridate", quietly = TRUE)) forms[[1]] <- c(forms[[1]], lubridate::dminutes(30))
  verbs <- list(
    gap = function(d) span_squash(x, gap = d),
    max_distance = function(d) span_locate_nearest(x[1], x, max_distance = d),
    before = function(d) span_pad(x, before = d),
    after = function(d) span_pad(x, after = d),
    min_length = function(d) span_filter(x, min_length = d),
    max_length = function(d) span_filter(x, max_length = d),
    by = function(d) span_shift(x, by = d),
    advance = function(d) span_advance(span_start(x), by = d, within = x),
    max_gap = function(d) span_locate_overlaps(x, x, max_gap = d),
    min_overlap = function(d) span_count_overlaps(x, x, min_overlap = d),
    identify = function(d) span_identify(x, gap = d)
  )
  for (f in forms) {
    for (v in names(verbs)) {
      want <- verbs[[v]](f[[1]])
      for (d in f[-1]) expect_identical(verbs[[v]](d), want, label = paste(v, format(d)))
    }
  }
  expect_identical(span_shift(x, c("-1 min", NA)), span_shift(x, c(-60, NA)))
})

test_that("text that is not one length of time is refused, saying why", {
  x <- SS(c(0, 1))
  cases <- list(
    list(quote(span_squash(x, gap = "1 month")), '"1 month" has no fixed length in seconds.'),
    list(quote(span_pad(x, after = c("1 min", "soon"))), '"soon" is not a number followed by a unit'),
    list(quote(span_filter(x, min_length = "5")), '"5" is not a number followed by a unit'),
    list(quote(span_filter(x, min_length = "5 mins 3 s")), '"5 mins 3 s" is not'),
    list(quote(span_pad(x, before = NA_character_)), "`before[1]` is NA"),
    list(quote(span_squash(x, gap = "-1 hour")), "`gap` must be a single length of time of at least 0, not -3600")
  )
  for (cs in cases) {
    expect_error(eval(cs[[1]]), cs[[2]], fixed = TRUE, class = "chronoset_error_arg", label = deparse(cs[[1]]))
  }
})
