# The joins users of data.table, dplyr, IRanges and ivs reach for next, on
# 1e6-element inputs against those peers on the same data in the same run, as
# ratios (above 1: chronoset is faster):
#  - the plain as-of join: 1e6 points against 1e6 spans sorted by time,
#    direction = "before", against data.table's rolling join with setkey()
#    counted;
#  - the keyed as-of join: 1e6 needles against 1e6 haystack spans in 1,000
#    keys, against data.table's rolling join on (key, time) with setkey()
#    counted and dplyr's join_by(key, closest(t >= end));
#  - max_gap and min_overlap joins against IRanges::findOverlaps() with the
#    same arguments;
#  - span_identify() against ivs::iv_identify_group() plus the grouping
#    (when ivs is installed).
#
#   R_LIBS=<lib with chronoset> Rscript bench/joins.R [part regex]

tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
if (Sys.getenv("GLIBC_TUNABLES") != tunables) {
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(script) == 1) {
    status <- system2(file.path(R.home("bin"), "Rscript"), c(shQuote(script), shQuote(commandArgs(TRUE))),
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
parts <- if (length(commandArgs(TRUE))) commandArgs(TRUE)[[1]] else "."
want <- function(part) grepl(parts, part)
iters <- 5
utc <- function(x) .POSIXct(x, "UTC")

time_s <- function(expr, iterations = iters) {
  e <- substitute(expr)
  env <- parent.frame()
  invisible(gc(FALSE))
  m <- bench::mark(eval(e, env), iterations = iterations, check = FALSE, filter_gc = FALSE)
  as.numeric(m$median)
}
ratio_line <- function(label, ours, peers) {
  cat(sprintf("%-40s %7.3f s   %s\n", label, ours,
              paste(sprintf("%s %.2fx", names(peers), peers / ours), collapse = "  ")))
}

set.seed(1)
n <- 1e6
# Even seconds over about 30 years, spans up to 2000 s; needles at odd seconds.
starts <- sort(2 * as.double(sample.int(5e8, n, replace = TRUE)))
ends <- starts + 2 * sample(1:1000, n, replace = TRUE)
times <- 2 * as.double(sample.int(5e8, n, replace = TRUE)) + 1
H <- spanset(utc(starts), utc(ends))
at <- utc(times)

if (want("asof")) {
  y0 <- data.table(end = ends, id = seq_len(n))
  x0 <- data.table(t = times)
  dt_asof <- function() {
    y <- copy(y0)
    x <- copy(x0)
    setkey(y, end)
    setkey(x, t)
    y[x, roll = TRUE, mult = "last", which = TRUE]
  }
  dt_copy <- function() list(copy(y0), copy(x0))
  ours <- span_locate_nearest(at, H, direction = "before", multiple = "last")
  rows <- dt_asof()
  ids <- y0$id[order(y0$end, y0$id)][rows]
  ids[order(times)] <- ids
  stopifnot(identical(ours$haystack, ids))
  t_ours <- time_s(span_locate_nearest(at, H, direction = "before", multiple = "last"))
  t_dt <- time_s(dt_asof()) - time_s(dt_copy())
  cat("plain as-of join, 1e6 points x 1e6 sorted spans, direction = \"before\" (median of 5):\n")
  ratio_line("span_locate_nearest(multiple = \"last\")", t_ours, c(data.table = t_dt))
  rm(y0, x0, ours, rows, ids)
}

if (want("keyed")) {
  keys <- 1000
  hk <- sample.int(keys, n, replace = TRUE)
  nk <- sample.int(keys, n, replace = TRUE)
  y0 <- data.table(k = hk, end = ends, id = seq_len(n))
  x0 <- data.table(k = nk, t = times)
  dt_keyed <- function() {
    y <- copy(y0)
    x <- copy(x0)
    setkey(y, k, end)
    setkey(x, k, t)
    y[x, roll = TRUE, mult = "last", which = TRUE]
  }
  dt_copy <- function() list(copy(y0), copy(x0))
  ours <- span_locate_nearest(at, H, direction = "before", multiple = "last",
                              needles_by = nk, haystack_by = hk)
  rows <- dt_keyed()
  ids <- y0$id[order(y0$k, y0$end, y0$id)][rows]
  ids[order(nk, times)] <- ids
  stopifnot(identical(ours$haystack, ids))
  xd <- data.frame(k = nk, t = times)
  yd <- data.frame(k = hk, end = ends, id = seq_len(n))
  dplyr_keyed <- function() {
    join_by <- getExportedValue("dplyr", "join_by")
    dplyr::left_join(xd, yd, join_by(k, closest(t >= end)), multiple = "last")
  }
  t_ours <- time_s(span_locate_nearest(at, H, direction = "before", multiple = "last",
                                       needles_by = nk, haystack_by = hk))
  t_dt <- time_s(dt_keyed()) - time_s(dt_copy())
  # join_by() came with dplyr 1.1.0
  has_join_by <- requireNamespace("dplyr", quietly = TRUE) && packageVersion("dplyr") >= "1.1.0"
  t_dplyr <- if (has_join_by) time_s(dplyr_keyed(), 3) else NA
  cat("\nkeyed as-of join, 1e6 points x 1e6 spans in 1,000 keys, direction = \"before\":\n")
  ratio_line("span_locate_nearest(needles_by, haystack_by)", t_ours, c(data.table = t_dt, dplyr = t_dplyr))
  if (!has_join_by) cat("  dplyr 1.1.0 or later is not installed: no comparison with join_by(closest())\n")
  rm(y0, x0, xd, yd, ours, rows, ids)
}

if (want("tolerance")) {
  suppressPackageStartupMessages(library(IRanges))
  # Unsorted needle spans against the sorted haystack, both of whole seconds.
  qs <- 2 * as.double(sample.int(5e8, n, replace = TRUE))
  qe <- qs + 2 * sample(1:1000, n, replace = TRUE)
  Q <- spanset(utc(qs), utc(qe))
  # IRanges' [s, e] covers s..e: our span from s - 1 to e.
  q_ir <- IRanges(qs + 1, qe)
  h_ir <- IRanges(starts + 1, ends)
  hits <- findOverlaps(q_ir, h_ir, maxgap = 600L)
  stopifnot(nrow(span_locate_overlaps(Q, H, max_gap = 600, no_match = "drop")) == length(hits))
  hits <- findOverlaps(q_ir, h_ir, minoverlap = 300L)
  stopifnot(nrow(span_locate_overlaps(Q, H, min_overlap = 300, no_match = "drop")) == length(hits))
  cat("\ntolerances, 1e6 spans x 1e6 spans:\n")
  ratio_line("span_locate_overlaps(max_gap = 600)",
             time_s(span_locate_overlaps(Q, H, max_gap = 600)),
             c(IRanges = time_s(findOverlaps(q_ir, h_ir, maxgap = 600L))))
  ratio_line("span_locate_overlaps(min_overlap = 300)",
             time_s(span_locate_overlaps(Q, H, min_overlap = 300)),
             c(IRanges = time_s(findOverlaps(q_ir, h_ir, minoverlap = 300L))))
  ratio_line("span_count_overlaps(max_gap = 600)",
             time_s(span_count_overlaps(Q, H, max_gap = 600)),
             c(IRanges = time_s(countOverlaps(q_ir, h_ir, maxgap = 600L))))
  rm(Q, q_ir, h_ir, hits)
}

if (want("identify")) {
  # Page views of 10,000 users, sessions at most 30 minutes apart.
  users <- sample.int(1e4, n, replace = TRUE)
  views <- utc(sample(1e8, n, replace = TRUE))
  t_ours <- time_s(span_identify(views, gap = 1800, by = users))
  cat("\nspan_identify(), 1e6 points in 10,000 groups, gap = 1800:\n")
  if (requireNamespace("ivs", quietly = TRUE)) {
    v <- as.double(views)
    ivs_identify <- function() {
      o <- order(users)
      x <- ivs::iv(v[o] - 900, v[o] + 900)
      id <- integer(n)
      # ivs has no groups: one call per user
      runs <- split(seq_len(n), users[o])
      next_id <- 0L
      for (r in runs) {
        g <- ivs::iv_identify_group(x[r])
        g <- match(g, unique(g))
        id[o[r]] <- next_id + g
        next_id <- next_id + max(g)
      }
      id
    }
    ratio_line("span_identify(gap = 1800, by = users)", t_ours, c(ivs = time_s(ivs_identify(), 3)))
  } else {
    ratio_line("span_identify(gap = 1800, by = users)", t_ours, numeric())
    cat("  ivs is not installed: no comparison with iv_identify_group()\n")
  }
}
