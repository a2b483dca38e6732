# The ways to share work out to other R processes that the article "Beyond
# one R process" shows, as it shows them, so that the tests hold it to its
# word.

chunks_of <- function(n, k) unname(split(seq_len(n), cut(seq_len(n), k, labels = FALSE)))

by_rows <- function(cl, verb, x, y) {
  parts <- lapply(chunks_of(length(x), length(cl)), function(i) list(x = x[i], y = y[i]))
  res <- parallel::clusterApply(cl, parts, function(p, verb) verb(p$x, p$y), verb = verb)
  do.call(vctrs::vec_c, res)
}

squash_by_keys <- function(cl, x, key) {
  keys <- sort(unique(key), method = "radix", na.last = TRUE)
  part <- chunks_of(length(keys), length(cl))
  of_key <- integer(length(keys))
  for (p in seq_along(part)) of_key[part[[p]]] <- p
  rows <- split(seq_along(x), factor(of_key[match(key, keys)], seq_along(part)))
  parts <- lapply(rows, function(i) list(x = x[i], key = key[i]))
  res <- parallel::clusterApply(cl, parts, function(p) span_squash_by(p$x, p$key, keys = TRUE))
  do.call(vctrs::vec_rbind, unname(res))
}

squash_in_parts <- function(cl, x, na_rm = FALSE) {
  parts <- lapply(chunks_of(length(x), length(cl)), function(i) x[i])
  partial <- parallel::clusterApply(cl, parts, span_squash, na_rm = na_rm)
  span_squash(do.call(vctrs::vec_c, partial), na_rm = na_rm)
}

join_by_time <- function(cl, needles, haystack, ...) {
  s <- as.double(span_start(needles))
  e <- as.double(span_end(needles))
  hs <- as.double(span_start(haystack))
  he <- as.double(span_end(haystack))
  k <- length(cl)
  inner <- unique(quantile(s, seq_len(k - 1) / k, na.rm = TRUE, names = FALSE, type = 1))
  lower <- c(-Inf, inner)
  # a needle without spans has no start and matches nothing: any partition will do
  part <- ifelse(is.na(s), 1L, findInterval(s, inner) + 1L)
  parts <- lapply(seq_along(lower), function(p) {
    n_rows <- which(part == p)
    reach <- suppressWarnings(max(e[n_rows], na.rm = TRUE))
    h_rows <- which(he >= lower[[p]] & hs <= reach)
    list(n_rows = n_rows, h_rows = h_rows, needles = needles[n_rows], haystack = haystack[h_rows])
  })
  res <- parallel::clusterApply(cl, parts, function(p, ...) {
    r <- span_locate_overlaps(p$needles, p$haystack, ...)
    data.frame(needles = p$n_rows[r$needles], haystack = p$h_rows[r$haystack])
  }, ...)
  res <- do.call(rbind, res)
  res <- res[order(res$needles, res$haystack), ]
  rownames(res) <- NULL
  res
}

squash_in_parts_future <- function(x, k, na_rm = FALSE) {
  parts <- lapply(chunks_of(length(x), k), function(i) x[i])
  partial <- future.apply::future_lapply(parts, span_squash, na_rm = na_rm)
  span_squash(do.call(vctrs::vec_c, partial), na_rm = na_rm)
}

# One 2-worker cluster for the whole run, started on first use; workers get
# this process's library paths, so they load the chronoset under test.
test_cluster <- local({
  cl <- NULL
  function() {
    if (is.null(cl)) {
      cl <<- parallel::makePSOCKcluster(2)
      withr::defer(parallel::stopCluster(cl), envir = testthat::teardown_env())
      parallel::clusterCall(cl, .libPaths, .libPaths())
      parallel::clusterEvalQ(cl, library(chronoset))
    }
    cl
  }
})
