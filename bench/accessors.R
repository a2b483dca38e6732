# Accessors and unnest against plain R and IRanges on the same data.
# Ratios are R time / chronoset time (above 1: chronoset is faster).
suppressPackageStartupMessages({
  library(chronoset)
  library(bench)
  library(IRanges)
})
cpp <- function(name) getFromNamespace(name, "chronoset")

# A few iterations each, after a collection, so that one routine does not pay
# for the garbage of another.
median_time <- function(expr_list) {
  invisible(gc())
  res <- bench::mark(exprs = expr_list, iterations = 5, check = FALSE, filter_gc = FALSE,
                     memory = FALSE)
  setNames(as.numeric(res$median), names(expr_list))
}
report <- function(title, t) {
  cat(sprintf("\n%s\n", title))
  for (nm in names(t)) cat(sprintf("  %-28s %9.1f ms\n", nm, t[[nm]] * 1e3))
  for (nm in names(t)[-1]) cat(sprintf("  ratio %s / %s: %.1f\n", nm, names(t)[1], t[[nm]] / t[[1]]))
}

set.seed(1)

# 1e6 elements: sizes 0 to 3 with some NA, spans sorted within each element.
n <- 1e6
size <- sample(0:3, n, replace = TRUE)
size[sample(n, n / 20)] <- NA
k <- ifelse(is.na(size), 0L, size)
total <- sum(k)
base <- rep(seq_len(n) * 100, k)
offs <- sequence(k) * 10
all_starts <- base + offs
all_ends <- all_starts + runif(total, 0, 5)
grp <- factor(rep(seq_len(n), k), levels = seq_len(n))
starts <- unname(split(all_starts, grp))
ends <- unname(split(all_ends, grp))
starts[is.na(size)] <- list(NULL)
ends[is.na(size)] <- list(NULL)

t <- median_time(list(
  spanset_start_cpp = quote(cpp("spanset_start_cpp")(size, starts, "UTC")),
  `R vapply` = quote(vapply(starts, function(s) if (length(s)) s[1] else NA_real_, numeric(1)))
))
report("spanset_start_cpp, 1e6 elements", t)

t <- median_time(list(
  spanset_length_cpp = quote(cpp("spanset_length_cpp")(size, starts, ends)),
  `R vapply` = quote(vapply(seq_len(n), function(i) {
    if (is.na(size[i])) NA_real_ else sum(ends[[i]] - starts[[i]])
  }, numeric(1)))
))
report("spanset_length_cpp, 1e6 elements", t)

# 250,000 elements of 4 spans each; the large lists above are no longer needed.
rm(size, starts, ends, all_starts, all_ends, base, offs, grp, k)
m <- 250000
size4 <- rep(4L, m)
s4 <- rep(seq_len(m) * 100, each = 4) + rep(c(0, 10, 20, 30), m)
e4 <- s4 + 5
g4 <- rep(seq_len(m), each = 4)
starts4 <- unname(split(s4, g4))
ends4 <- unname(split(e4, g4))
irl <- relist(IRanges(start = as.integer(s4), end = as.integer(e4)),
              PartitioningByEnd(seq_len(m) * 4L))
stopifnot(is(irl, "CompressedIRangesList"))

t <- median_time(list(
  spanset_unnest_cpp = quote(cpp("spanset_unnest_cpp")(size4, starts4, ends4, "UTC", "drop", FALSE)),
  `as.data.frame(IRangesList)` = quote(as.data.frame(irl)),
  `data.frame(rep, unlist)` = quote(data.frame(key = rep(seq_len(m), lengths(starts4)),
                                               start = unlist(starts4), end = unlist(ends4)))
))
report("spanset_unnest_cpp, 250,000 elements of 4 spans", t)
