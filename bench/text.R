# The text form for files at 1e6 elements: as.character() and as_spanset()
# of it against base R writing and reading the same ISO 8601 text (format()
# and as.POSIXct() of the two ends of each span, which is all base R can do
# for one span per element). Ratios are R time / chronoset time (above 1:
# chronoset is faster). Run: Rscript bench/text.R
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

set.seed(1)
n <- 1e6
s <- as.POSIXct("2024-01-01", tz = "UTC") + round(runif(n, 0, 3e7))
e <- s + round(runif(n, 1, 7200))
x <- spanset(s, e)
txt <- as.character(x)
stopifnot(identical(as_spanset(txt), x))

iso <- "%Y-%m-%dT%H:%M:%SZ"
plain_write <- function() paste0(format(s, iso, tz = "UTC"), "/", format(e, iso, tz = "UTC"))
plain_read <- function(t) {
  list(as.POSIXct(substr(t, 1, 20), format = iso, tz = "UTC"),
       as.POSIXct(substr(t, 22, 41), format = iso, tz = "UTC"))
}
stopifnot(identical(plain_write(), txt))
back <- plain_read(txt)
stopifnot(all(back[[1]] == s), all(back[[2]] == e))

# The write is timed on text that R has already seen, so that neither side
# pays for growing R's string cache.
w <- median_time(list(chronoset = quote(as.character(x)), base_r = quote(plain_write())))
r <- median_time(list(chronoset = quote(as_spanset(txt)), base_r = quote(plain_read(txt))))
cat(sprintf("1e6 elements of one span, UTC\n  write: chronoset %.0f ms, base R %.0f ms, ratio %.1f\n",
            w[[1]] * 1e3, w[[2]] * 1e3, w[[2]] / w[[1]]))
cat(sprintf("  read:  chronoset %.0f ms, base R %.0f ms, ratio %.1f\n",
            r[[1]] * 1e3, r[[2]] * 1e3, r[[2]] / r[[1]]))

# PostgreSQL literals of the same spans, one tstzrange-like range per element
# ({["2024-03-04 09:00:00+00","2024-03-04 10:00:00+00"]}), against base R
# reading and writing the two time stamps of each as plain text (as.POSIXct()
# and format() with a fixed format): what a user would otherwise start from.
pg <- format(x, style = "postgres")
stopifnot(identical(as_spanset(pg), x))
stamp <- "%Y-%m-%d %H:%M:%S"
plain_stamps <- c(format(s, stamp, tz = "UTC"), format(e, stamp, tz = "UTC"))
plain_pg_write <- function() c(format(s, stamp, tz = "UTC"), format(e, stamp, tz = "UTC"))
plain_pg_read <- function() as.POSIXct(plain_stamps, format = stamp, tz = "UTC")
w <- median_time(list(chronoset = quote(format(x, style = "postgres")), base_r = quote(plain_pg_write())))
r <- median_time(list(chronoset = quote(as_spanset(pg)), base_r = quote(plain_pg_read())))
cat(sprintf("1e6 PostgreSQL range literals, UTC (base R: the 2e6 time stamps as plain text)\n  write: chronoset %.0f ms, base R %.0f ms, chronoset / base R %.2f\n",
            w[[1]] * 1e3, w[[2]] * 1e3, w[[1]] / w[[2]]))
cat(sprintf("  read:  chronoset %.0f ms, base R %.0f ms, chronoset / base R %.2f\n",
            r[[1]] * 1e3, r[[2]] * 1e3, r[[1]] / r[[2]]))
