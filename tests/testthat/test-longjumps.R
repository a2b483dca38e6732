# What happens when R itself cuts a call short (a time limit, an interrupt, an
# allocation failure), and what a call leaves of the caller's objects.

test_that("a time limit reached inside a routine is an ordinary, catchable error", {
  skip_on_os("windows")
  out <- run_r(c(
    "f <- getFromNamespace('as_spanset_point_cpp', 'chronoset')",
    "x <- as.double(seq_len(4e6))",
    "r <- tryCatch({ setTimeLimit(elapsed = 0.2); f(x); 'returned' },",
    "              error = function(e) conditionMessage(e), interrupt = function(e) 'interrupt')",
    "setTimeLimit()",
    "cat('result:', r, '\\n')",
    "cat('after', identical(f(c(1, NA))$size, c(1L, NA)), '\\n')"
  ))
  expect_true("result: reached elapsed time limit " %in% out, info = paste(out, collapse = "\n"))
  expect_true("after TRUE " %in% out)
})

test_that("an interrupt reaches a call whose few elements are huge", {
  skip_on_os("windows")
  out <- run_r(c(
    "f <- getFromNamespace('spanset_spanset_within_cpp', 'chronoset')",
    "big <- as.double(seq_len(1e6)) * 4; m <- 8192L",
    "pid <- Sys.getpid()",
    "parallel::mcparallel({ Sys.sleep(0.5); tools::pskill(pid, tools::SIGINT) }, detached = TRUE)",
    "returned <- FALSE",
    "t0 <- Sys.time()",
    "how <- tryCatch({",
    "  f(1e6L, list(big), list(big + 1), rep(1e6L, m), rep(list(big), m), rep(list(big + 2), m), '[]')",
    "  returned <- TRUE; Sys.sleep(5)",
    "}, interrupt = function(e) 'interrupted')",
    "cat(how, returned, as.numeric(Sys.time() - t0, units = 'secs') < 3, '\\n')"
  ))
  # Polling once per 8192 elements, this call ran for many seconds before it
  # noticed; the sleep keeps a signal that comes after the call from ending R.
  expect_true("interrupted FALSE TRUE " %in% out, info = paste(out, collapse = "\n"))
})

test_that("an allocation failure mid-call leaves R's heap as it was", {
  skip_on_os("windows")
  skip_on_cran()
  # AddressSanitizer reserves its shadow memory up front, which no address
  # space cap leaves room for.
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "under AddressSanitizer")
  out <- run_r(c(
    "library(chronoset)",
    "heap <- function() sum(gc(full = TRUE)[, 2])",
    "t <- .POSIXct(seq(0, by = 4, length.out = 1e6), 'UTC')",
    "x <- span_squash(spanset(t, t + 1))",
    "y <- span_sift(as_spanset(.POSIXct(rep(0, 400), 'UTC')))",
    "before <- heap()",
    "msg <- tryCatch({ span_union(x, y); 'no error' }, error = conditionMessage)",
    "cat('message:', grepl('cannot allocate', msg), '\\n')",
    "cat('growth:', heap() - before < 20, '\\n')"
  ), ulimit_kb = 3000000)
  expect_true("message: TRUE " %in% out, info = paste(out, collapse = "\n"))
  expect_true("growth: TRUE " %in% out, info = paste(out, collapse = "\n"))
})

test_that("compact sequences and sorted wrappers passed in keep their form", {
  inspect <- function(v) utils::capture.output(.Internal(inspect(v)))[1]
  compact <- as.numeric(seq_len(1e5))
  sorted <- sort(c(3, 1, 2))
  positions <- list(seq_len(10))
  starts <- list(as.numeric(seq_len(10)))
  before <- vapply(list(compact, sorted, positions[[1]], starts[[1]]), inspect, "")
  r <- cpp("point_intvl_within_cpp")(compact, 0, 1, "[]")
  r <- cpp("point_intvl_within_cpp")(sorted, 0, 1, "[]")
  r <- cpp("range_squash_by_cpp")(as.numeric(1:10), as.numeric(1:10), positions, FALSE)
  r <- cpp("spanset_squash_cpp")(10L, starts, starts, FALSE)
  expect_identical(r$ends[[1]], 1:10 + 0)
  after <- vapply(list(compact, sorted, positions[[1]], starts[[1]]), inspect, "")
  # After the address and GC flags comes the form and its metadata.
  expect_identical(sub("^.*\\] +", "", after), sub("^.*\\] +", "", before))
  expect_match(after[1], "(compact)", fixed = TRUE)
  expect_match(after[2], "srt=1", fixed = TRUE)
})

test_that("a long vector as a string or flag argument is refused with its extent", {
  big <- seq_len(2^31) # compact: costs no memory
  expect_error(cpp("spanset_squash_cpp")(0L, list(), list(), big),
               "Expecting a single value: [extent=2147483648].", fixed = TRUE)
  expect_error(cpp("spanset_start_cpp")(0L, list(), big),
               "Expecting a single string value: [type=double; extent=2147483648].", fixed = TRUE)
})
