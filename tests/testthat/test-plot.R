# The timeline pictures: what they draw, and that they render.

timeline_data <- getFromNamespace("timeline_data", "chronoset")

timeline_fixture <- function() {
  x <- spanset(at(c("09:00", "11:00", "12:00")), at(c("10:00", "13:00", "12:00")), tzone = "Asia/Tokyo")
  c(x, NA, span_sift(x[3]), span_complement(x[1]))
}

test_that("rows, clipped ends and the labels of rows without spans", {
  x <- timeline_fixture()
  d <- timeline_data(x, NULL, NULL)
  expect_identical(d$labels, as.character(1:6))
  expect_identical(d$tzone, "Asia/Tokyo")
  lo <- as.double(at("09:00")) - 0.04 * 4 * 3600
  hi <- as.double(at("13:00")) + 0.04 * 4 * 3600
  expect_equal(d$limits, c(lo, hi))
  # the complement's ends at -Inf and Inf are drawn to the edges
  expect_equal(d$spans$row, c(1, 2, 3, 6, 6))
  expect_equal(d$spans$start[4:5], c(lo, as.double(at("10:00"))))
  expect_equal(d$spans$end[4:5], c(as.double(at("09:00")), hi))
  expect_identical(d$spans$instant, c(FALSE, FALSE, TRUE, FALSE, FALSE))
  expect_identical(d$status, data.frame(row = 4:5, text = c("NA", "empty")))

  # by group: a row per sorted value, labelled only when it has no span
  d <- timeline_data(x, c("b", "a", "b", "c", "d", "d"), NULL)
  expect_identical(d$labels, c("a", "b", "c", "d"))
  expect_equal(d$spans$row, c(2, 1, 2, 4, 4))
  expect_identical(d$status, data.frame(row = 3L, text = "NA"))
  expect_error(timeline_data(x, 1:2, NULL), "`group` must have the size of `x` (6) to group it, not size 2.",
               fixed = TRUE)
})

test_that("plot() and autoplot() render to PNG", {
  x <- timeline_fixture()
  render <- function(draw) {
    f <- tempfile(fileext = ".png")
    on.exit(unlink(f))
    grDevices::png(f, width = 600, height = 400)
    tryCatch(draw(), finally = grDevices::dev.off())
    file.exists(f) && file.size(f) > 1000
  }
  expect_true(render(function() expect_identical(plot(x, main = "a day"), x)))
  expect_true(render(function() plot(x, group = rep(c("a", "b"), 3))))
  expect_true(render(function() plot(spanset())))
  skip_if_not_installed("ggplot2")
  p <- ggplot2::autoplot(x, group = rep(c("a", "b"), 3))
  expect_s3_class(p, "ggplot")
  expect_true(render(function() print(p)))
  expect_true(render(function() print(ggplot2::autoplot(c(x[0], NA)))))
})
