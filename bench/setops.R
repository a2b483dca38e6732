# Set algebra timings, side by side in one run:
#  1. intersection of two 1e6-element interval vectors, against merely
#     allocating a 1e6-element one-span record in R and against IRanges'
#     parallel intersection of the same spans as integer ranges;
#  2. union, intersection and difference of two 250,000-element span-set
#     vectors of 4 spans each, in both result forms (the verbs use the
#     normal form), against the same element-wise operations of IRanges on
#     CompressedIRangesList; then complement in both forms;
#  3. the one-pass symmetric difference, complement within a window and hull
#     of the same span sets, against the verbs they stand for composed and
#     against IRanges.
# Run with chronoset installed: R_LIBS=<lib> Rscript bench/setops.R
# (IRanges' list intersection needs XVector as well: Debian's r-bioc-xvector.)

suppressPackageStartupMessages({
  library(chronoset)
  library(IRanges)
})
stopifnot(requireNamespace("bench", quietly = TRUE), requireNamespace("XVector", quietly = TRUE))

cpp <- function(name) getFromNamespace(name, "chronoset")
iterations <- 5

median_seconds <- function(...) {
  res <- bench::mark(..., iterations = iterations, check = FALSE, memory = FALSE,
                     filter_gc = FALSE)
  setNames(as.numeric(res$median), as.character(res$expression))
}

show <- function(title, secs, base) {
  cat("\n", title, "\n", sep = "")
  for (nm in names(secs)) {
    ratio <- if (nm == base) "" else sprintf("chronoset / this = %.2f", secs[[base]] / secs[[nm]])
    cat(sprintf("  %-44s %8.1f ms   %s\n", nm, secs[[nm]] * 1e3, ratio))
  }
}

set.seed(1)

# ---- 1. 1e6 intervals ---------------------------------------------------------------
n <- 1e6
a <- as.double(sample.int(1e8, n))
b <- a + sample(1:1000, n, replace = TRUE)
c0 <- a + sample(-800:800, n, replace = TRUE)
d <- c0 + sample(1:1000, n, replace = TRUE)
xr <- IRanges(start = as.integer(a), end = as.integer(b))
yr <- IRanges(start = as.integer(c0), end = as.integer(d))
intersect_iv <- cpp("intvl_intvl_intersect_cpp")

secs <- median_seconds(
  chronoset = intersect_iv(a, b - a, c0, d - c0, "[]"),
  allocate_record = list(size = rep(1L, n), starts = as.list(a), ends = as.list(b)),
  pintersect = pintersect(xr, yr, resolve.empty = "start.x")
)
names(secs) <- c("chronoset intvl_intvl_intersect", "allocate 1e6 one-span record",
                 "IRanges::pintersect")
count <- function(v) format(v, big.mark = ",", scientific = FALSE)
show(sprintf("Intersection of two %s-element interval vectors", count(n)), secs,
     "chronoset intvl_intvl_intersect")

# ---- 2. 250,000 span sets of 4 spans ---------------------------------------------------
m <- 250000L
k <- 4L
spansets <- function() {
  # 2k increasing breakpoints per element: spans with gaps between them
  vals <- apply(matrix(sample(1:100, 2L * k * m, replace = TRUE), nrow = 2L * k), 2, cumsum)
  s <- vals[c(TRUE, FALSE), , drop = FALSE]
  e <- vals[c(FALSE, TRUE), , drop = FALSE]
  group <- rep(seq_len(m), each = k)
  list(
    rec = list(size = rep(k, m), starts = unname(split(as.double(s), group)),
               ends = unname(split(as.double(e), group))),
    irl = splitAsList(IRanges(start = as.integer(s), end = as.integer(e)), group)
  )
}
x <- spansets()
y <- spansets()
stopifnot(is(x$irl, "CompressedIRangesList"))
# The normal-form routines take each span set as one record, the others as
# its three parts.
takes_records <- function(f, n_ops, extra) length(formals(f)) == n_ops + extra
op <- function(name, ...) {
  f <- cpp(name)
  ops <- if (takes_records(f, 2L, ...length())) list(x$rec, y$rec) else c(unname(x$rec), unname(y$rec))
  do.call(f, c(ops, list(...)))
}

for (what in c("union", "intersect", "setdiff")) {
  secs <- switch(what,
    union = median_seconds(op("spanset_spanset_union_cpp"), op("spanset_spanset_union_exact_cpp"),
                           union(x$irl, y$irl)),
    intersect = median_seconds(op("spanset_spanset_intersect_cpp", "[]"),
                               op("spanset_spanset_intersect_exact_cpp", "[]"),
                               intersect(x$irl, y$irl)),
    setdiff = median_seconds(op("spanset_spanset_setdiff_cpp"), op("spanset_spanset_setdiff_exact_cpp"),
                             setdiff(x$irl, y$irl))
  )
  names(secs) <- c(paste("chronoset", what), paste("chronoset", what, "(normal form)"),
                   paste0("IRanges::", what, " (CompressedIRangesList)"))
  show(sprintf("%s of two %s-element span-set vectors, %d spans each", what, count(m), k),
       secs, names(secs)[1])
}

unary <- function(name) {
  f <- cpp(name)
  do.call(f, if (takes_records(f, 1L, 0L)) list(x$rec) else unname(x$rec))
}
secs <- median_seconds(unary("spanset_complement_cpp"), unary("spanset_complement_exact_cpp"))
names(secs) <- c("chronoset complement", "chronoset complement (normal form)")
show(sprintf("complement of a %s-element span-set vector, %d spans each", count(m), k), secs,
     names(secs)[1])

# ---- 3. one pass against the composed verbs ------------------------------------------------
pair <- function(name) cpp(name)(x$rec, y$rec)
union_exact <- cpp("spanset_spanset_union_exact_cpp")
setdiff_exact <- cpp("spanset_spanset_setdiff_exact_cpp")
intersect_exact <- cpp("spanset_spanset_intersect_exact_cpp")
complement_exact <- cpp("spanset_complement_exact_cpp")
secs <- median_seconds(
  pair("spanset_spanset_symdiff_cpp"),
  union_exact(setdiff_exact(x$rec, y$rec), setdiff_exact(y$rec, x$rec)),
  union(setdiff(x$irl, y$irl), setdiff(y$irl, x$irl))
)
names(secs) <- c("chronoset symdiff", "chronoset union of the two setdiffs",
                 "IRanges union of the two setdiffs")
show(sprintf("symmetric difference of two %s-element span-set vectors, %d spans each", count(m), k),
     secs, names(secs)[1])

secs <- median_seconds(
  pair("spanset_spanset_complement_within_cpp"),
  intersect_exact(complement_exact(x$rec), y$rec, "[]")
)
names(secs) <- c("chronoset complement within", "chronoset intersect of the complement")
show(sprintf("complement within windows of %d spans, %s elements", k, count(m)), secs, names(secs)[1])

secs <- median_seconds(cpp("spanset_hull_cpp")(x$rec), range(x$irl))
names(secs) <- c("chronoset hull", "IRanges::range (CompressedIRangesList)")
show(sprintf("hull of a %s-element span-set vector, %d spans each", count(m), k), secs, names(secs)[1])
