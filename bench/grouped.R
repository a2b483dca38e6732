# Overlap joins within key groups: 1e6 needles and 1e6 haystack spans over
# 10,000 keys (about two matches per needle), against data.table::foverlaps()
# with the key as a leading join column, on the same data in the same run,
# as ratios (above 1: chronoset is faster). Also the self-join of the
# haystack within keys, each pair once, and grouped counting.
#
#   R_LIBS=<lib with chronoset> Rscript bench/grouped.R

# As in overlaps.R: keep freed memory in the process, so that timings do not
# hinge on when R last collected.
tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
if (Sys.getenv("GLIBC_TUNABLES") != tunables) {
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(script) == 1) {
    status <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script),
                      env = paste0("GLIBC_TUNABLES=", tunables))
    quit(save = "no", status = status)
  }
}

Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
  library(data.table)
})

iters <- 5
utc <- function(x) .POSIXct(x, "UTC")

time_s <- function(expr, iterations = iters) {
  e <- substitute(expr)
  env <- parent.frame()
  invisible(gc(FALSE))
  m <- bench::mark(eval(e, env), iterations = iterations, check = FALSE, filter_gc = FALSE)
  as.numeric(m$median)
}

# Whole seconds, so the same spans are exact closed integer ranges for
# data.table. 100 spans a side per key over 1e5 s, up to 2000 s long: about
# two matches per needle within its key.
set.seed(1)
n <- as.numeric(Sys.getenv("BENCH_N", 1e6))
keys <- n / 100
make_side <- function() {
  s <- as.double(sample.int(1e5, n, replace = TRUE))
  list(key = sample.int(keys, n, replace = TRUE), start = s, end = s + sample(0:2000, n, replace = TRUE))
}
a <- make_side()
b <- make_side()
A <- spanset(utc(a$start), utc(a$end))
B <- spanset(utc(b$start), utc(b$end))
a_dt <- data.table(who = a$key, start = as.integer(a$start), end = as.integer(a$end))
# foverlaps() wants the haystack keyed, which sorts it; that sort is left out
# of its timings. `id` keeps the position.
b_dt <- data.table(who = b$key, start = as.integer(b$start), end = as.integer(b$end), id = seq_len(n),
                   key = c("who", "start", "end"))

pairs_key <- function(i, j) {
  o <- order(i, j)
  paste(i[o], j[o])
}
ours <- span_locate_overlaps(A, B, needles_by = a$key, haystack_by = b$key, no_match = "drop")
k <- nrow(ours)
dt <- foverlaps(a_dt, b_dt, by.x = c("who", "start", "end"), type = "any", which = TRUE, nomatch = NULL)
self <- span_locate_overlaps(B, needles_by = b$key, no_match = "drop")
dt_self <- foverlaps(b_dt, b_dt, type = "any", which = TRUE, nomatch = NULL)
# b_dt is sorted: map its rows back to positions, and keep each pair once
dt_self <- data.table(i = b_dt$id[dt_self$xid], j = b_dt$id[dt_self$yid])[i < j]
agree <- c(
  locate = identical(pairs_key(ours$needles, ours$haystack), pairs_key(dt$xid, b_dt$id[dt$yid])),
  count = identical(span_count_overlaps(A, B, needles_by = a$key, haystack_by = b$key),
                    tabulate(dt$xid, n)),
  self = identical(pairs_key(self$needles, self$haystack), pairs_key(dt_self$i, dt_self$j))
)
rm(dt, dt_self)

t <- c(
  locate = time_s(span_locate_overlaps(A, B, needles_by = a$key, haystack_by = b$key, no_match = "drop")),
  locate_dt = time_s(foverlaps(a_dt, b_dt, by.x = c("who", "start", "end"), type = "any",
                               which = TRUE, nomatch = NULL)),
  count = time_s(span_count_overlaps(A, B, needles_by = a$key, haystack_by = b$key)),
  # counting with foverlaps() is the join and a tabulation of its needles
  count_dt = time_s(tabulate(foverlaps(a_dt, b_dt, by.x = c("who", "start", "end"), type = "any",
                                       which = TRUE, nomatch = NULL)$xid, n)),
  self = time_s(span_locate_overlaps(B, needles_by = b$key, no_match = "drop")),
  self_dt = time_s({
    s <- foverlaps(b_dt, b_dt, type = "any", which = TRUE, nomatch = NULL)
    s[xid < yid]
  })
)

cat(sprintf("n = %g needles, %g haystack spans, %g keys, %d matching pairs, %d self pairs; median of %d runs\n",
            n, n, keys, k, nrow(self), iters))
cat(sprintf("same answers: %s\n\n", paste(names(agree), agree, sep = "=", collapse = ", ")))
row <- function(label, ours, theirs) {
  cat(sprintf("%-36s %7.3f s   foverlaps %7.3f s   %.2fx\n", label, t[[ours]], t[[theirs]],
              t[[theirs]] / t[[ours]]))
}
cat("grouped verb                         chronoset             peer          peer / chronoset\n")
row("span_locate_overlaps(by)", "locate", "locate_dt")
row("span_count_overlaps(by)", "count", "count_dt")
row("span_locate_overlaps(self, by)", "self", "self_dt")
cat("\n(the same join without keys would pair each needle with about 20,000 haystack spans)\n")
