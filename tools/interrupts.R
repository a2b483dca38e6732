# For one routine of each family: a call over more than 8192 elements with a
# SIGINT pending must be interrupted every time, resident memory must stay
# flat, and a small call afterwards must give the right answer.
#   Rscript tools/interrupts.R [repetitions]
reps <- as.integer(commandArgs(trailingOnly = TRUE)[1])
if (is.na(reps)) reps <- 50L
library(chronoset)
f <- function(name) getFromNamespace(name, "chronoset")
heap_mb <- function() sum(gc(full = TRUE)[, 2])  # what R objects still hold
rss_kb <- function() {
  gc(full = TRUE)
  as.numeric(sub("kB", "", sub("VmRSS:", "", grep("^VmRSS", readLines("/proc/self/status"), value = TRUE))))
}
n <- 200000
t <- as.double(seq_len(n))
d <- rep(5, n)
size <- rep(1L, n); starts <- as.list(t); ends <- as.list(t + 1)
rec <- list(size = size, starts = starts, ends = ends)
cases <- list(
  conversion = list(function() f("as_spanset_point_cpp")(t),
                    function() identical(f("as_spanset_point_cpp")(7)$starts[[1]], 7)),
  setops = list(function() f("intvl_intvl_union_cpp")(t, d, t + 2, d),
                function() identical(f("intvl_intvl_union_cpp")(1, 1, 5, 1)$size, 2L)),
  relations = list(function() f("intvl_intvl_overlaps_cpp")(t, d, t + 2, d, "[]"),
                   function() identical(f("intvl_intvl_overlaps_cpp")(1, 2, 3, 1, "[]"), TRUE)),
  squash = list(function() f("spanset_squash_cpp")(size, starts, ends, FALSE),
                function() identical(f("range_squash_cpp")(c(1, 2), c(3, 4), FALSE)$ends[[1]], 4)),
  accessors = list(function() f("spanset_length_cpp")(size, starts, ends),
                   function() identical(f("spanset_length_cpp")(2L, list(c(1, 5)), list(c(2, 7))), 3)),
  unnest = list(function() f("spanset_unnest_cpp")(size, starts, ends, "UTC", "keep", TRUE),
                function() identical(nrow(f("spanset_unnest_cpp")(2L, list(c(1, 5)), list(c(2, 7)), "UTC", "keep", FALSE)), 2L)),
  # the joins take each span set as one record
  overlaps = list(function() f("spanset_spanset_locate_overlaps_cpp")(rec, rec, "any", "[]", "all", TRUE),
                  function() identical(f("spanset_spanset_count_overlaps_cpp")(
                    list(size = 1L, starts = list(1), ends = list(2)),
                    list(size = 2L, starts = list(c(0, 2)), ends = list(c(1, 3))), "any", "[]"), 1L)),
  relates = list(function() f("spanset_spanset_locate_relates_cpp")(rec, rec, integer(), integer(), 0L,
                                                                    "during", "all", TRUE),
                 function() identical(f("spanset_spanset_count_relates_cpp")(
                   list(size = 1L, starts = list(1), ends = list(2)),
                   list(size = 2L, starts = list(c(0, 2)), ends = list(c(1, 3))), integer(), integer(), 0L,
                   "during"), 1L))
)
attempt <- function(big) {
  res <- "unset"
  how <- tryCatch({
    tools::pskill(Sys.getpid(), tools::SIGINT)
    res <- big()
    "returned"
  }, interrupt = function(e) "interrupted")
  how == "interrupted" && identical(res, "unset")
}
# Warm up first (R's allocator pools, first-use caches, the byte compiler),
# so that the measurements see only what the repetitions keep.
for (case in cases) {
  invisible(case[[1]]())
  for (k in 1:20) attempt(case[[1]])
}
fail <- FALSE
for (family in names(cases)) {
  big <- cases[[family]][[1]]; check <- cases[[family]][[2]]
  before <- rss_kb()
  heap_before <- heap_mb()
  interrupted <- 0
  for (k in seq_len(reps)) interrupted <- interrupted + attempt(big)
  after <- rss_kb()
  heap_after <- heap_mb()
  right <- check()
  cat(sprintf("%-10s interrupted %d/%d, R heap in use %.1f MB -> %.1f MB, RSS %.1f MB -> %.1f MB, next call right: %s\n",
              family, interrupted, reps, heap_before, heap_after, before / 1024, after / 1024, right))
  # A call that kept its result alive when unwound would add at least a
  # 1.6 MB list per repetition to R's heap; R itself may hold on to one stale
  # vector from the last unwound call, hence the allowance of a few. Native
  # memory lost per call would show in RSS.
  if (interrupted != reps || !right || heap_after - heap_before > 8 || after - before > 4 * 1024) fail <- TRUE
}
if (fail) quit(status = 1)
