# Timeline pictures of span sets: one row per element or group, spans as
# bars and instants as points, in base graphics and in ggplot2.

#' Plot span sets as a timeline
#'
#' `plot()` draws a span-set vector with base graphics, `autoplot()` (with
#' ggplot2 installed) as a ggplot: one row per element, top to bottom, or one
#' row per group when `group` is given. Spans are drawn as bars and instants
#' as points. A row without any span to draw says why: `NA` when an element
#' in it is missing, `empty` otherwise.
#'
#' The time axis shows the time zone of `x`. It covers the finite starts and
#' ends of all elements; a span that reaches `-Inf` or `Inf` is drawn to the
#' edge of the plot, and an instant at `-Inf` or `Inf` on the edge.
#'
#' @param x,object A span-set vector ([spanset()]).
#' @param y Not used; there for the generic.
#' @param group `NULL` (the default) for one row per element, or the groups
#'   as `by` of [span_squash_by()] reads them: a grouping vector of the size of
#'   `x` or a data frame (one row per distinct value, in sorted order), or a
#'   plain list of position groups that places every element once (one row per
#'   group, in list order); each row holds the spans of all its elements.
#' @param fill The colour of the bars and points.
#' @param ... For `plot()`: further graphical parameters, such as `main` and
#'   `xlab`, passed to [plot.default()]. For `autoplot()`: not used.
#' @return `plot()` returns `x` invisibly; `autoplot()` a ggplot object.
#' @name plot.chronoset_spanset
#' @export
#' @examples
#' t <- function(hm) as.POSIXct(paste("2024-03-04", hm), tz = "Europe/Berlin")
#' x <- spanset(t(c("09:00", "11:00", "13:00", "12:00")), t(c("10:30", "12:00", "17:00", "12:00")))
#' x <- c(x, NA, span_sift(x[4]), span_complement(x[3]))
#' plot(x)
#' plot(x[1:4], group = c("ann", "bob", "ann", "bob"), main = "Monday")
#'
#' if (requireNamespace("ggplot2", quietly = TRUE)) {
#'   ggplot2::autoplot(x)
#' }
plot.chronoset_spanset <- function(x, y, ..., group = NULL, fill = "steelblue") {
  d <- timeline_data(x, group, environment())
  rows <- length(d$labels)
  ypos <- function(row) rows + 1 - row
  tz <- d$tzone
  old <- graphics::par(mar = c(4, min(2 + max(0, nchar(d$labels)) * 0.6, 15), 2, 1))
  on.exit(graphics::par(old))
  args <- list(...)
  defaults <- list(xlab = sprintf("time (%s)", tz_label(tz)), ylab = "", yaxt = "n",
                   ylim = c(0.5, max(rows, 1) + 0.5), xaxs = "i", type = "n")
  args <- c(list(.POSIXct(d$limits, tz = tz), c(1, 1)), utils::modifyList(defaults, args))
  do.call(graphics::plot, args)
  if (rows) graphics::axis(2, at = ypos(seq_len(rows)), labels = d$labels, las = 1, tick = FALSE)
  s <- d$spans
  bars <- s[!s$instant, , drop = FALSE]
  if (nrow(bars)) {
    graphics::rect(bars$start, ypos(bars$row) - 0.3, bars$end, ypos(bars$row) + 0.3,
                   col = grDevices::adjustcolor(fill, 0.7), border = fill)
  }
  pts <- s[s$instant, , drop = FALSE]
  if (nrow(pts)) graphics::points(pts$start, ypos(pts$row), pch = 19, col = fill)
  lab <- d$status
  if (nrow(lab)) {
    graphics::text(mean(d$limits), ypos(lab$row), lab$text, col = "grey40", font = 3)
  }
  invisible(x)
}

#' @rdname plot.chronoset_spanset
#' @exportS3Method ggplot2::autoplot
autoplot.chronoset_spanset <- function(object, ..., group = NULL, fill = "steelblue") {
  d <- timeline_data(object, group, environment())
  tz <- d$tzone
  rows <- length(d$labels)
  as_time <- function(v) .POSIXct(v, tz = tz)
  s <- d$spans
  bars <- s[!s$instant, , drop = FALSE]
  pts <- s[s$instant, , drop = FALSE]
  lab <- d$status
  bars <- data.frame(xmin = as_time(bars$start), xmax = as_time(bars$end),
                     ymin = bars$row - 0.3, ymax = bars$row + 0.3)
  pts <- data.frame(x = as_time(pts$start), y = pts$row)
  lab <- data.frame(x = rep(as_time(mean(d$limits)), nrow(lab)), y = lab$row, text = lab$text)
  ggplot2::ggplot() +
    ggplot2::geom_rect(ggplot2::aes(xmin = .data$xmin, xmax = .data$xmax, ymin = .data$ymin, ymax = .data$ymax),
                       data = bars, fill = fill, colour = fill, alpha = 0.7) +
    ggplot2::geom_point(ggplot2::aes(x = .data$x, y = .data$y), data = pts, colour = fill, size = 2) +
    ggplot2::geom_text(ggplot2::aes(x = .data$x, y = .data$y, label = .data$text), data = lab,
                       colour = "grey40", fontface = "italic") +
    ggplot2::scale_x_datetime(limits = as_time(d$limits), timezone = tz, expand = c(0, 0)) +
    ggplot2::scale_y_reverse(breaks = seq_len(rows), labels = d$labels, limits = c(max(rows, 1) + 0.5, 0.5),
                             expand = c(0, 0)) +
    ggplot2::labs(x = sprintf("time (%s)", tz_label(tz)), y = NULL) +
    ggplot2::theme_minimal() +
    ggplot2::theme(panel.grid.major.y = ggplot2::element_blank(), panel.grid.minor.y = ggplot2::element_blank())
}

tz_label <- function(tz) if (identical(tz, "")) "local time" else tz

# What both pictures draw: the rows' labels, the spans by row with infinite
# ends clipped to the time limits, the rows that have no span and why, and the
# limits (seconds) of the time axis.
timeline_data <- function(x, group, call) {
  if (!is_spanset(x)) {
    abort_arg(sprintf("`x` must be a span set, not %s.", describe(x)), call)
  }
  n <- vctrs::vec_size(x)
  if (is.null(group)) {
    row_of <- seq_len(n)
    labels <- as.character(seq_len(n))
  } else {
    g <- group_rows(group, n, "group", "x", call)
    if (g$positions && length(g$order) != n) {
      abort_arg(sprintf("`group` must place every element of `x` in a row: its positions name %d of the %d.",
                        length(g$order), n), call)
    }
    row_of <- integer(n)
    row_of[g$order] <- rep.int(seq_along(g$runs), g$runs)
    keys <- g$keys
    labels <- if (is.data.frame(keys)) do.call(paste, c(unname(as.list(keys)), sep = " / ")) else as.character(keys)
    labels[is.na(labels)] <- "NA"
  }
  rows <- length(labels)
  u <- span_unnest(x, with_size = TRUE)
  has <- !is.na(u$size) & u$size > 0
  start <- as.double(u$start[has])
  end <- as.double(u$end[has])
  fin <- c(start[is.finite(start)], end[is.finite(end)])
  limits <- if (length(fin)) range(fin) else c(0, 86400)
  if (limits[2] == limits[1]) limits <- limits + c(-3600, 3600)
  limits <- limits + c(-1, 1) * 0.04 * diff(limits)
  spans <- data.frame(
    row = row_of[u$key[has]],
    start = pmin(pmax(start, limits[1]), limits[2]),
    end = pmin(pmax(end, limits[1]), limits[2]),
    instant = start == end
  )
  # A row is labelled only when it has nothing to draw.
  drawn <- seq_len(rows) %in% spans$row
  missing_el <- seq_len(rows) %in% row_of[is.na(vctrs::field(x, "size"))]
  quiet <- which(!drawn)
  status <- data.frame(row = quiet, text = ifelse(missing_el[quiet], "NA", "empty"))
  list(labels = labels, spans = spans, status = status, limits = limits, tzone = spanset_tzone(x))
}
