# Squash: a whole vector of 1e6 intervals in random order, and 250,000 groups
# of 4, against IRanges::reduce and intervals::reduce on the same data.
#
# Interval i is (s, s + w) in chronoset, [s, s + w - 1] as an integer IRanges
# range and the closed [s, s + w] in intervals. Touching spans merge in
# chronoset and adjacent integer ranges merge in IRanges, so all three give
# the same merged spans; the script checks that before timing.
suppressPackageStartupMessages({
  library(chronoset)
  library(IRanges)
  library(intervals)
  library(bench)
})

intvl_squash <- getFromNamespace("intvl_squash_cpp", "chronoset")
intvl_squash_by <- getFromNamespace("intvl_squash_by_cpp", "chronoset")

set.seed(1)
n <- 1e6
s <- sample.int(1e9, n, replace = TRUE)
w <- sample.int(1000L, n, replace = TRUE)
start <- as.double(s)
span <- as.double(w)
ir <- IRanges(start = s, width = w)
iv <- Intervals(cbind(start, start + span), closed = c(TRUE, TRUE), type = "R")

ours <- intvl_squash(start, span, FALSE)
theirs <- IRanges::reduce(ir)
stopifnot(
  identical(ours$starts[[1]], as.double(start(theirs))),
  identical(ours$ends[[1]], as.double(end(theirs)) + 1),
  identical(ours$size, nrow(intervals::reduce(iv)))
)

times <- function(m) setNames(as.numeric(m$median), as.character(m$expression))
report <- function(title, t, ours) {
  cat(title, "\n")
  for (nm in names(t)) cat(sprintf("  %-22s %9.1f ms\n", nm, 1000 * t[[nm]]))
  for (nm in setdiff(names(t), ours)) {
    cat(sprintf("  ratio %s / %s: %.2f\n", ours, nm, t[[ours]] / t[[nm]]))
  }
}

whole <- mark(
  chronoset = intvl_squash(start, span, FALSE),
  IRanges = IRanges::reduce(ir),
  intervals = intervals::reduce(iv),
  iterations = 5, check = FALSE, memory = FALSE, filter_gc = FALSE
)
report(sprintf("whole-vector squash of %g intervals in random order", n), times(whole),
       "chronoset")

g <- 250000L
grp <- sample(rep(seq_len(g), each = 4L))
by <- unname(split(seq_len(n), grp))
irl <- split(ir, grp)
stopifnot(is(irl, "CompressedIRangesList"))

ours <- intvl_squash_by(start, span, by, FALSE)
theirs <- IRanges::reduce(irl)
stopifnot(
  identical(ours$size, unname(lengths(theirs))),
  identical(unlist(ours$starts), as.double(start(unlist(theirs, use.names = FALSE))))
)

rm(ours, theirs, whole, ir, iv)
invisible(gc())
grouped <- mark(
  chronoset = intvl_squash_by(start, span, by, FALSE),
  IRanges = IRanges::reduce(irl),
  iterations = 5, check = FALSE, memory = FALSE, filter_gc = FALSE
)
report(sprintf("squash by group, %d groups of 4", g), times(grouped), "chronoset")

# What the verb adds over its routine, for both forms of `by`: a positions
# list (checked by the routine alone) and a grouping vector (sorted by vctrs,
# grouped in the routine).
x <- spanset(.POSIXct(start, "UTC"), .POSIXct(start + span, "UTC"))
spanset_squash_by <- getFromNamespace("spanset_squash_by_cpp", "chronoset")
xr <- as_spanset_record(x); xs <- xr$size; xst <- xr$starts; xen <- xr$ends
stopifnot(identical(vctrs::field(span_squash_by(x, by), "size"), spanset_squash_by(xs, xst, xen, by, FALSE)$size))
stopifnot(identical(span_squash_by(x, by), span_squash_by(x, grp)))
verbs <- mark(
  routine = spanset_squash_by(xs, xst, xen, by, FALSE),
  `span_squash_by(positions)` = span_squash_by(x, by),
  `span_squash_by(grouping)` = span_squash_by(x, grp),
  iterations = 5, check = FALSE, memory = FALSE, filter_gc = FALSE
)
t <- times(verbs)
cat(sprintf("span_squash_by, %d groups of 4 (ns per group)\n", g))
for (nm in names(t)) cat(sprintf("  %-28s %7.0f ns   %.2f x the routine\n", nm, 1e9 * t[[nm]] / g, t[[nm]] / t[["routine"]]))
