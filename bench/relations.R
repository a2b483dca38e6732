# Within and overlaps on 1e6 elements against the fastest R alternatives on
# the same data, next to `x < y` on two 1e6 double vectors timed in the same run
# (the floor a memory-bound element-wise routine can hope to reach).
#
#   R_LIBS=<lib with chronoset> Rscript bench/relations.R

# Page faults are costly on virtual machines, and glibc hands large freed
# blocks back to the system, so every fresh 1e6-element result would pay for
# touching new pages and the timings would hinge on when R last collected.
# Rerun under settings that keep freed memory in the process.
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
  library(IRanges)
  library(lubridate)
})

cpp <- function(name) getFromNamespace(name, "chronoset")
intvl_intvl_overlaps <- cpp("intvl_intvl_overlaps_cpp")
intvl_intvl_within <- cpp("intvl_intvl_within_cpp")
point_spanset_within <- cpp("point_spanset_within_cpp")

set.seed(1)
n <- 1e6
iters <- 7

# Whole seconds, so the same spans are exact integer ranges.
make_spans <- function(n) {
  s <- as.double(sample.int(1e7, n, replace = TRUE))
  list(start = s, end = s + sample(0:20000, n, replace = TRUE))
}
a <- make_spans(n)
b <- make_spans(n)
b$start <- pmax(1, a$start + sample(-20000:20000, n, replace = TRUE))
b$end <- b$start + sample(0:40000, n, replace = TRUE)

a_span <- a$end - a$start
b_span <- b$end - b$start
a_ir <- IRanges(start = as.integer(a$start), end = as.integer(a$end))
b_ir <- IRanges(start = as.integer(b$start), end = as.integer(b$end))
utc <- function(x) as.POSIXct(x, origin = "1970-01-01", tz = "UTC")
a_lt <- interval(utc(a$start), utc(a$end))
b_lt <- interval(utc(b$start), utc(b$end))

# Span sets of three spans each (so the scan runs, not the one-span shortcut)
# and one point per element, also kept as six plain columns for R.
k <- 3
gaps <- matrix(sample(1:3000, 2 * k * n, replace = TRUE), nrow = 2 * k)
bounds_m <- apply(gaps, 2, cumsum) + rep(as.double(sample.int(1e7, n, replace = TRUE)), each = 2 * k)
st_m <- bounds_m[c(1, 3, 5), ]
en_m <- bounds_m[c(2, 4, 6), ]
groups <- factor(rep(seq_len(n), each = k))
y_size <- rep(as.integer(k), n)
y_starts <- unname(split(as.vector(st_m), groups))
y_ends <- unname(split(as.vector(en_m), groups))
s1 <- st_m[1, ]; s2 <- st_m[2, ]; s3 <- st_m[3, ]
e1 <- en_m[1, ]; e2 <- en_m[2, ]; e3 <- en_m[3, ]
p <- bounds_m[1, ] + sample(-100:(4 * 3000), n, replace = TRUE) + 0.5
rm(gaps, bounds_m, st_m, en_m, groups)

# The same test in vectorised R straight from the record (any number of
# spans per element): a closed point lies within an element exactly when some
# span holds it.
r_point_within <- function(p, size, starts, ends) {
  s <- unlist(starts, use.names = FALSE)
  e <- unlist(ends, use.names = FALSE)
  id <- rep.int(seq_along(size), size)
  pp <- p[id]
  out <- logical(length(size))
  out[id[pp >= s & pp <= e]] <- TRUE
  out[is.na(size) | is.na(p)] <- NA
  out
}

dx <- runif(n)
dy <- runif(n)

# Touch a block as large as a few timed calls need and free it, so that the
# calls below reuse pages the process already has.
warm <- numeric(5e7)
warm[] <- 0
rm(warm)

time_ns <- function(expr) {
  e <- substitute(expr)
  env <- parent.frame()
  # Each measurement starts from a collected heap, so none of them pays for
  # the garbage of the one before.
  invisible(gc(FALSE))
  m <- bench::mark(eval(e, env), iterations = iters, check = FALSE, filter_gc = FALSE)
  as.numeric(m$median) * 1e9 / n
}

# Same answers first, so the timings compare like with like.
ours_ov <- intvl_intvl_overlaps(a$start, a_span, b$start, b_span, "[]")
ours_wi <- intvl_intvl_within(a$start, a_span, b$start, b_span, "[]")
ours_pt <- point_spanset_within(p, y_size, y_starts, y_ends, "[]")
r_pt <- (p >= s1 & p <= e1) | (p >= s2 & p <= e2) | (p >= s3 & p <= e3)
agree <- c(
  overlaps_iranges = identical(ours_ov, poverlaps(a_ir, b_ir)),
  overlaps_lubridate = identical(ours_ov, int_overlaps(a_lt, b_lt)),
  within_iranges = identical(ours_wi, poverlaps(a_ir, b_ir, type = "within")),
  within_lubridate = identical(ours_wi, a_lt %within% b_lt),
  point_r_record = identical(ours_pt, r_point_within(p, y_size, y_starts, y_ends)),
  point_r_columns = identical(ours_pt, r_pt)
)

t <- c(
  lt = time_ns(dx < dy),
  ov = time_ns(intvl_intvl_overlaps(a$start, a_span, b$start, b_span, "[]")),
  ov_open = time_ns(intvl_intvl_overlaps(a$start, a_span, b$start, b_span, "()")),
  ov_ir = time_ns(poverlaps(a_ir, b_ir)),
  ov_lt = time_ns(int_overlaps(a_lt, b_lt)),
  wi = time_ns(intvl_intvl_within(a$start, a_span, b$start, b_span, "[]")),
  wi_open = time_ns(intvl_intvl_within(a$start, a_span, b$start, b_span, "()")),
  wi_ir = time_ns(poverlaps(a_ir, b_ir, type = "within")),
  wi_lt = time_ns(a_lt %within% b_lt),
  pt = time_ns(point_spanset_within(p, y_size, y_starts, y_ends, "[]")),
  pt_rec = time_ns(r_point_within(p, y_size, y_starts, y_ends)),
  pt_col = time_ns((p >= s1 & p <= e1) | (p >= s2 & p <= e2) | (p >= s3 & p <= e3))
)

cat(sprintf("n = %g, median of %d runs, ns per element\n", n, iters))
cat(sprintf("same answers: %s\n\n", paste(names(agree), agree, sep = "=", collapse = ", ")))
row <- function(label, ns, vs = NULL) {
  extra <- if (is.null(vs)) "" else paste0("  ", paste(vs, collapse = "  "))
  cat(sprintf("%-46s %8.2f ns  %5.2fx of x < y%s\n", label, ns, ns / t[["lt"]], extra))
}
# Above 1 means chronoset is faster.
faster <- function(theirs, ours) sprintf("%s/ours = %.2f", theirs, t[[theirs]] / t[[ours]])
row("x < y (two double vectors)", t[["lt"]])
row("overlaps interval/interval, closed", t[["ov"]],
    c(faster("ov_ir", "ov"), faster("ov_lt", "ov")))
row("overlaps interval/interval, open", t[["ov_open"]])
row("  IRanges::poverlaps (ov_ir)", t[["ov_ir"]])
row("  lubridate::int_overlaps (ov_lt)", t[["ov_lt"]])
row("within interval/interval, closed", t[["wi"]],
    c(faster("wi_ir", "wi"), faster("wi_lt", "wi")))
row("within interval/interval, open", t[["wi_open"]])
row("  IRanges::poverlaps type = \"within\" (wi_ir)", t[["wi_ir"]])
row("  lubridate %within% (wi_lt)", t[["wi_lt"]])
row("within point/span set (3 spans), closed", t[["pt"]],
    c(faster("pt_rec", "pt"), faster("pt_col", "pt")))
row("  vectorised R from the record (pt_rec)", t[["pt_rec"]])
row("  vectorised R on six pre-split columns (pt_col)", t[["pt_col"]])
