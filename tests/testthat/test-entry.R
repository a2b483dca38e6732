# How calls enter and leave the native routines when R code runs in between:
# nested jumps, foreign ALTREP classes, the caller's global state, and memory
# that must not grow with the pairs a join considers.

test_that("a call that jumps while another jump is on its way out leaves both intact", {
  skip_on_os("windows")
  # An active binding on .Random.seed runs R code whenever anything writes
  # the seed; here it makes a second call that is interrupted.
  out <- run_r(c(
    "library(chronoset)",
    "len <- getFromNamespace('spanset_length_cpp', 'chronoset')",
    "interrupted_call <- function() { tools::pskill(Sys.getpid(), tools::SIGINT); len(1L, list(1), list(2)) }",
    "set.seed(1); seed <- .Random.seed; rm(.Random.seed, envir = globalenv())",
    "armed <- FALSE",
    "makeActiveBinding('.Random.seed', function(v) {",
    "  if (missing(v)) return(seed)",
    "  seed <<- v",
    "  if (armed) { armed <<- FALSE; tryCatch(interrupted_call(), interrupt = function(e) NULL) }",
    "}, globalenv())",
    "outer_fun <- function() {",
    "  on.exit(cat('on.exit ran\\n'))",
    "  armed <<- TRUE",
    "  r <- tryCatch(interrupted_call(), interrupt = function(e) 'caught')",
    "  cat('back from tryCatch:', r, '\\n')",
    "}",
    "outer_fun()",
    "cat('end\\n')"
  ))
  expect_equal(trimws(out), c("back from tryCatch: caught", "on.exit ran", "end"),
               info = paste(out, collapse = "\n"))
})

test_that("no call reads or writes the random seed", {
  skip_on_os("windows")
  out <- run_r(c(
    "library(chronoset)",
    "x <- spanset(.POSIXct(0, 'UTC'), .POSIXct(60, 'UTC'))",
    "cat('created', exists('.Random.seed', globalenv()), '\\n')",
    "set.seed(1); lockBinding('.Random.seed', globalenv())",
    "cat('locked', span_length(x), '\\n')"
  ))
  expect_equal(trimws(out), c("created FALSE", "locked 60"), info = paste(out, collapse = "\n"))
})

test_that("an ALTREP method that fails while arguments are read leaks nothing", {
  out <- run_r(c(
    altprobe_code(),
    "f <- getFromNamespace('as_spanset_range_cpp', 'chronoset')",
    "bad <- alt(c(1, 2), function(w) if (w == 'dataptr_or_null') stop('ALTREP method failed'), null_dataptr = FALSE)",
    "big <- seq_len(2e6) + 0L",
    "heap <- function() sum(gc(full = TRUE)[, 2])",
    "cat(tryCatch(f(bad, big), error = conditionMessage), '\\n')",
    "h0 <- heap(); for (i in 1:20) try(f(bad, big), silent = TRUE)",
    "cat('grew', heap() - h0 < 10, '\\n')"
  ))
  expect_equal(trimws(out), c("ALTREP method failed", "grew TRUE"), info = paste(out, collapse = "\n"))
})

test_that("joins copy an element without a data pointer once, whatever the pairs", {
  # 400 candidate pairs with one 100,000-instant element held as compact
  # sequences: one copy is 0.8 MB, one per pair would be 320 MB.
  out <- run_r(c(
    "library(chronoset)",
    "hwm <- function() as.numeric(gsub('[^0-9]', '', grep('^VmHWM', readLines('/proc/self/status'), value = TRUE))) / 1024",
    "x <- spanset(.POSIXct(0, 'UTC'), .POSIXct(0, 'UTC'))",
    "vctrs::field(x, 'size') <- 100000L",
    "vctrs::field(x, 'start') <- NA_real_",
    "vctrs::field(x, 'end') <- NA_real_",
    "vctrs::field(x, 'starts') <- list(as.double(1:1e5))",
    "vctrs::field(x, 'ends') <- list(as.double(1:1e5))",
    "y <- spanset(.POSIXct(rep(0, 400), 'UTC'), .POSIXct(rep(2e5, 400), 'UTC'))",
    "invisible(gc()); h0 <- hwm()",
    "r <- span_locate_overlaps(x, y, type = 'within')",
    "cat(nrow(r), hwm() - h0 < 50, '\\n')"
  ))
  expect_equal(trimws(out), "400 TRUE", info = paste(out, collapse = "\n"))
})

test_that("counting and locating for needles of many spans need memory for the answer only", {
  skip_on_os("windows")
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "under AddressSanitizer, which needs more address space")
  # One needle of 100,000 spans against 3,000 day-long elements: 300 million
  # meetings of spans, 3,000 pairs of elements.
  out <- run_r(c(
    "library(chronoset)",
    "t <- .POSIXct(as.double(seq_len(1e5)) * 10, 'UTC')",
    "needles <- span_squash(spanset(t, t + 5))",
    "hay <- spanset(.POSIXct(rep(0, 3000), 'UTC'), .POSIXct(rep(1e9, 3000), 'UTC'))",
    "cat(span_count_overlaps(needles, hay), nrow(span_locate_overlaps(needles, hay)), '\\n')"
  ), ulimit_kb = 1400000)
  expect_equal(trimws(out), "3000 3000", info = paste(out, collapse = "\n"))
})

test_that("what users read when a call fails names what they passed", {
  at <- function(x) .POSIXct(x, "UTC")
  bad <- spanset(at(c(0, 100)), at(c(50, 150)))
  vctrs::field(bad, "size") <- c(2L, 1L)
  one <- spanset(at(0), at(1))
  cases <- list(
    list(quote(span_locate_overlaps(one, bad)), "span_locate_overlaps",
         "^`haystack` is a malformed span set: `start\\[1\\]` must be NA, since `size\\[1\\]` is 2\\.$"),
    list(quote(span_union(bad, one)), "span_union", "^`x` is a malformed span set: `start\\[1\\]`"),
    list(quote(span_length(bad)), "span_length", "^`x` is a malformed span set"),
    list(quote(spanset(at(0), at(1), tzone = strrep("A", 10001))), "spanset",
         "^`tzone` is \"A{40}\\.\\.\\.\", which is not a known time zone name")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(err, "chronoset_error_arg")
    expect_match(conditionMessage(err), case[[3]])
    expect_identical(as.character(conditionCall(err)[[1]]), case[[2]])
  }
  skip_on_os("windows")
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "under AddressSanitizer, which needs more address space")
  out <- run_r(c(
    "library(chronoset)",
    "e <- tryCatch(span_within(.POSIXct(as.double(1:3e9), 'UTC'), spanset(.POSIXct(0, 'UTC'), .POSIXct(9, 'UTC'))), error = identity)",
    "cat(conditionMessage(e), '|', deparse(conditionCall(e)[[1]]), '\\n')"
  ), ulimit_kb = 8000000)
  expect_equal(trimws(out), "cannot allocate a native copy of size 22.4 Gb | span_within",
               info = paste(out, collapse = "\n"))
})
