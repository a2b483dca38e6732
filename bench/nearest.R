# Nearest joins on 1e6 needles against 1e6 one-span haystack elements, against
# the peers on the same data in the same run, as ratios (above 1: chronoset is
# faster):
#  - as-of join, direction = "before", against data.table's rolling join on
#    keyed tables, the keying counted in its time as a user would pay it;
#  - direction = "any" against IRanges::nearest(), and against
#    ivs::iv_locate_precedes() + iv_locate_follows() when ivs is installed;
# then 100 needles of 1e6 spans each against 1,000 elements, "any" against
# "after"; then how the join scales from 1e5 to 1e7 needles against haystack
# elements of several spans, next to span_locate_overlaps() on the same data.
#
#   R_LIBS=<lib with chronoset> Rscript bench/nearest.R [1e6]
#
# With the argument 1e6 it stops before the scaling.

# As in overlaps.R: keep freed memory in the process, so that timings do not
# hinge on when R last collected.
tunables <- "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"
if (Sys.getenv("GLIBC_TUNABLES") != tunables) {
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(script) == 1) {
    status <- system2(file.path(R.home("bin"), "Rscript"), c(shQuote(script), commandArgs(TRUE)),
                      env = paste0("GLIBC_TUNABLES=", tunables))
    quit(save = "no", status = status)
  }
}

Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
  library(IRanges)
  library(data.table)
})
has_ivs <- requireNamespace("ivs", quietly = TRUE)

iters <- 5
utc <- function(x) .POSIXct(x, "UTC")

time_s <- function(expr, iterations = iters) {
  e <- substitute(expr)
  env <- parent.frame()
  invisible(gc(FALSE))
  m <- bench::mark(eval(e, env), iterations = iterations, check = FALSE, filter_gc = FALSE)
  as.numeric(m$median)
}

# Even whole seconds over about 30 years, spans up to 2000 s long: no two
# ends are one second apart, where IRanges' integer ranges would count as
# adjacent (distance 0) and ours are a second apart.
set.seed(1)
n <- 1e6
make_spans <- function(n, range = 5e8) {
  s <- 2 * as.double(sample.int(range, n, replace = TRUE))
  list(start = s, end = s + 2 * sample(1:1000, n, replace = TRUE))
}
h <- make_spans(n)
q <- make_spans(n)
times <- 2 * as.double(sample.int(5e8, n, replace = TRUE)) + 1
H <- spanset(utc(h$start), utc(h$end))
Q <- spanset(utc(q$start), utc(q$end))
at <- utc(times)

# ---- same answers first ------------------------------------------------------
# data.table: a rolled match takes the last row of its key, an exact one all of
# them; mult = "last" takes the last either way, as multiple = "last" does.
y0 <- data.table(end = h$end, id = seq_len(n))
x0 <- data.table(t = times)
dt_asof <- function() {
  y <- copy(y0)
  x <- copy(x0)
  setkey(y, end)
  setkey(x, t)
  y[x, roll = TRUE, mult = "last", which = TRUE]
}
dt_copy <- function() list(copy(y0), copy(x0))
ours_before <- span_locate_nearest(at, H, direction = "before", multiple = "last")
dt_rows <- dt_asof()
x_sorted <- order(times)
dt_ids <- y0$id[order(y0$end, y0$id)][dt_rows]
dt_ids[x_sorted] <- dt_ids
q_ir <- IRanges(start = q$start, end = q$end)
h_ir <- IRanges(start = h$start, end = h$end)
ours_any <- span_locate_nearest(Q, H, multiple = "all")
ir <- nearest(q_ir, h_ir, select = "all")
agree <- c(
  data.table = identical(ours_before$haystack, dt_ids),
  iranges = identical(paste(ours_any$needles, ours_any$haystack),
                      paste(queryHits(ir), subjectHits(ir))[order(queryHits(ir), subjectHits(ir))])
)
rm(dt_rows, dt_ids, ir, ours_before)

t <- c(
  before = time_s(span_locate_nearest(at, H, direction = "before", multiple = "last")),
  before_all = time_s(span_locate_nearest(at, H, direction = "before")),
  before_dt = time_s(dt_asof()),
  dt_copy = time_s(dt_copy()),
  after = time_s(span_locate_nearest(at, H, direction = "after", multiple = "first")),
  any = time_s(span_locate_nearest(Q, H)),
  any_ir = time_s(nearest(q_ir, h_ir, select = "all")),
  any_one = time_s(span_locate_nearest(Q, H, multiple = "any")),
  any_one_ir = time_s(nearest(q_ir, h_ir)),
  any_points = time_s(span_locate_nearest(at, H))
)
# The copies only give setkey() unsorted tables each round.
t[["before_dt"]] <- t[["before_dt"]] - t[["dt_copy"]]
if (has_ivs) {
  q_iv <- ivs::iv(q$start, q$end + 1)
  h_iv <- ivs::iv(h$start, h$end + 1)
  t[["any_ivs"]] <- time_s({
    ivs::iv_locate_precedes(q_iv, h_iv, closest = TRUE)
    ivs::iv_locate_follows(q_iv, h_iv, closest = TRUE)
  })
}

cat(sprintf("n = %g needles, %g one-span haystack elements, %d rows for \"any\"; median of %d runs\n",
            n, n, nrow(ours_any), iters))
cat(sprintf("same answers: %s\n\n", paste(names(agree), agree, sep = "=", collapse = ", ")))
row <- function(label, ours, theirs) {
  theirs <- intersect(theirs, names(t))
  ratios <- vapply(theirs, function(x) sprintf("%s %.2fx", x, t[[x]] / t[[ours]]), "")
  cat(sprintf("%-44s %7.3f s   %s\n", label, t[[ours]], paste(ratios, collapse = "  ")))
}
cat("call                                          chronoset   peer time / chronoset time\n")
row("before, points, multiple = \"last\"", "before", "before_dt")
row("before, points, multiple = \"all\"", "before_all", "before_dt")
row("after, points, multiple = \"first\"", "after", "before_dt")
row("any, spans, multiple = \"all\"", "any", c("any_ir", "any_ivs"))
row("any, spans, multiple = \"any\"", "any_one", c("any_one_ir", "any_ivs"))
row("any, points, multiple = \"all\"", "any_points", character())
cat("  (before_dt = data.table rolling join, setkey() of both tables included,\n")
cat(sprintf("   %.3f s of copying unsorted tables for it excluded; any_ir = IRanges::nearest(),\n",
            t[["dt_copy"]]))
cat("   select = \"all\" / \"arbitrary\"")
if (has_ivs) {
  cat(";\n   any_ivs = ivs::iv_locate_precedes() + iv_locate_follows(), closest = TRUE)\n")
} else {
  cat(")\n  ivs is not installed: no comparison with iv_locate_precedes()/iv_locate_follows()\n")
}

rm(H, Q, at, q_ir, h_ir, y0, x0, ours_any)

# ---- few needles of many spans -------------------------------------------------
# 100 needles of 1e6 spans each (a day of ten-second readings, say) against
# 1,000 one-span haystack elements, all after them: "any" gives what "after"
# gives, and must not cost much more than it, although "after" reads only
# each needle's first start and last end.
long_needles <- function(n, k) {
  starts <- lapply(seq_len(n), function(i) i * 1e9 + seq(0, by = 10, length.out = k))
  new_spanset_record(list(size = rep(as.integer(k), n), starts = starts,
                          ends = lapply(starts, function(s) s + 5)), "UTC")
}
new_spanset_record <- getFromNamespace("new_spanset_record", "chronoset")
L <- long_needles(100, 1e6)
hs <- 2e11 + sort(sample.int(1e6, 1000)) * 100
LH <- spanset(utc(hs), utc(hs + 50))
stopifnot(identical(span_locate_nearest(L, LH), span_locate_nearest(L, LH, direction = "after")))
long <- c(any = time_s(span_locate_nearest(L, LH), 3),
          after = time_s(span_locate_nearest(L, LH, direction = "after"), 3))
cat(sprintf("\n100 needles of 1e6 spans, 1,000 haystack elements: any %.3f s, after %.3f s (any / after %.2f)\n",
            long[["any"]], long[["after"]], long[["any"]] / long[["after"]]))
rm(L, LH)
invisible(gc(FALSE))

# ---- scaling -----------------------------------------------------------------
# Haystack elements of four spans (fewer where they meet), one-span needles,
# the same density at every size.
if ("1e6" %in% commandArgs(TRUE)) quit(save = "no")
cat("\nscaling, ns per needle (haystack elements of up to 4 spans):\n")
cat("  needles  spans   any    before  after   span_locate_overlaps\n")
for (size in c(1e5, 1e6, 1e7)) {
  range <- 5e8 * size / n
  a <- make_spans(size, range)
  b <- make_spans(size, range)
  A <- spanset(utc(a$start), utc(a$end))
  B <- span_squash_by(spanset(utc(b$start), utc(b$end)), rep(seq_len(size / 4), each = 4))
  rm(a, b)
  it <- if (size > n) 3 else iters
  s <- c(
    any = time_s(span_locate_nearest(A, B), it),
    before = time_s(span_locate_nearest(A, B, "before"), it),
    after = time_s(span_locate_nearest(A, B, "after"), it),
    overlaps = time_s(span_locate_overlaps(A, B), it)
  )
  cat(sprintf("  %7.0e  %5.0e %6.1f %6.1f %6.1f   %6.1f\n", size, sum(span_size(B)),
              s[["any"]] * 1e9 / size, s[["before"]] * 1e9 / size, s[["after"]] * 1e9 / size,
              s[["overlaps"]] * 1e9 / size))
  rm(A, B)
  invisible(gc(FALSE))
}
