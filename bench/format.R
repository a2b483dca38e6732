# Text of span-set vectors against the plain R way of writing the same text
# (format() of the date-times, pasted and joined per element), and ranking
# against ordering the same spans by their first start and end in R.
# Ratios are R time / chronoset time (above 1: chronoset is faster).
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
})

median_time <- function(expr_list) {
  invisible(gc())
  res <- bench::mark(exprs = expr_list, iterations = 3, check = FALSE, filter_gc = FALSE,
                     memory = FALSE)
  setNames(as.numeric(res$median), names(expr_list))
}
report <- function(title, t, spans) {
  cat(sprintf("\n%s\n", title))
  for (nm in names(t)) {
    cat(sprintf("  %-20s %9.1f ms  %6.2f us/span\n", nm, t[[nm]] * 1e3, t[[nm]] * 1e6 / spans))
  }
  for (nm in names(t)[-1]) cat(sprintf("  ratio %s / %s: %.1f\n", nm, names(t)[1], t[[nm]] / t[[1]]))
}

set.seed(1)
n <- 1e5
# one or two spans per element over a year, with the clock changes in it
s <- as.POSIXct("2024-01-01", tz = "UTC") + sort(runif(n, 0, 3e7))
one <- spanset(s, s + runif(n, 0, 7200), tzone = "Europe/Berlin")
two <- span_union(one[seq(1, n, 2)], one[seq(2, n, 2)])

plain_r <- function(x) {
  st <- .POSIXct(unlist(as_spanset_record(x)$starts), tz = "Europe/Berlin")
  en <- .POSIXct(unlist(as_spanset_record(x)$ends), tz = "Europe/Berlin")
  k <- vctrs::field(x, "size")
  spans <- paste0("[", format(st, "%Y-%m-%d %H:%M"), ", ", format(en, "%H:%M"), "]")
  vapply(split(spans, factor(rep(seq_along(k), k), levels = seq_along(k))),
         paste, "", collapse = ", ")
}

for (case in list(list("1e5 elements of one span", one), list("5e4 elements of two spans", two))) {
  x <- case[[2]]
  spans <- sum(vctrs::field(x, "size"))
  report(paste("format(),", case[[1]]),
         median_time(list(chronoset = quote(format(x)), `R paste` = quote(plain_r(x)))), spans)
}

first_start <- span_start(one)
report("order(), 1e5 elements of one span",
       median_time(list(chronoset = quote(order(one)),
                        `R order` = quote(order(first_start, span_end(one))))), n)
