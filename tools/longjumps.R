# What is left behind when R cuts a call short, each scenario in its own R
# process, each printing its figure:
#  - allocation failure under an address-space cap (R's heap and RSS after);
#  - interrupts acted on inside R's allocator, under gctorture2 (R's heap);
#  - a time limit inside a routine (must reach R as a catchable error);
#  - interrupt latency on huge elements, many tiny groups and a big sort;
#  - ALTREP inputs (must keep their form);
#  - the cost of an error against a valid call.
# Exits non-zero when a scenario fails.
#   Rscript tools/longjumps.R
rscript <- file.path(R.home("bin"), "Rscript")
libs <- paste0("'", .libPaths(), "'", collapse = ", ")
run <- function(code, ulimit_kb = NULL) {
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(sprintf(".libPaths(c(%s))", libs), "library(chronoset)",
               "f <- function(name) getFromNamespace(name, 'chronoset')",
               "heap <- function() sum(gc(full = TRUE)[, 2])",
               "rss <- function() { gc(full = TRUE); as.numeric(gsub('[^0-9]', '', grep('^VmRSS', readLines('/proc/self/status'), value = TRUE))) / 1024 }",
               code), script)
  cmd <- sprintf("%s%s --vanilla %s 2>&1", if (is.null(ulimit_kb)) "" else sprintf("ulimit -v %d; ", ulimit_kb),
                 shQuote(rscript), shQuote(script))
  out <- suppressWarnings(system2("bash", c("-c", shQuote(cmd)), stdout = TRUE))
  grep("^(ok|FAIL)", out, value = TRUE)
}
lines <- c(
  run(c(
    "t <- .POSIXct(seq(0, by = 4, length.out = 1e6), 'UTC'); x <- span_squash(spanset(t, t + 1))",
    "y <- span_sift(as_spanset(.POSIXct(rep(0, 400), 'UTC')))",
    "h0 <- heap(); msg <- tryCatch({ span_union(x, y); 'no error' }, error = conditionMessage); h1 <- heap()",
    "cat(if (grepl('cannot allocate', msg) && h1 - h0 < 20) 'ok' else 'FAIL',",
    "    sprintf('allocation failure in span_union (cap 3 GB): R heap %.0f MB before, %.0f MB after\\n', h0, h1))"
  ), ulimit_kb = 3000000),
  run(c(
    "st <- as.double(seq_len(3e7)) * 3; sp <- rep(1, 3e7); sq <- f('intvl_squash_cpp')",
    "r0 <- rss(); h0 <- heap()",
    "m1 <- tryCatch({ sq(st, sp, FALSE); 'returned' }, error = conditionMessage)",
    "r1 <- rss(); h1 <- heap()",
    "m2 <- tryCatch({ sq(st, sp, FALSE); 'returned' }, error = conditionMessage)",
    "good <- grepl('cannot allocate', m1) && identical(m1, m2) && r1 - r0 < 50 && h1 - h0 < 20",
    "cat(if (good) 'ok' else 'FAIL', sprintf('allocation failure in intvl_squash_cpp, 3e7 spans (cap 1.5 GB): RSS %.0f -> %.0f MB, R heap %.0f -> %.0f MB; the next call: %s\\n', r0, r1, h0, h1, m2))"
  ), ulimit_kb = 1500000),
  run(c(
    "n <- 2e5; t <- as.double(seq_len(n)) * 3; d <- rep(1, n); ss <- f('as_spanset_intvl_cpp')(t, d); by <- as.list(seq_len(n))",
    "cases <- list(conversion = function() f('as_spanset_point_cpp')(t),",
    "  union = function() f('spanset_spanset_union_cpp')(ss$size, ss$starts, ss$ends, ss$size, ss$starts, ss$ends),",
    "  points = function() f('spanset_points_cpp')(ss$size, ss$starts, 'UTC'),",
    "  squash_by = function() f('intvl_squash_by_cpp')(t, d, by, FALSE))",
    "pid <- Sys.getpid()",
    "for (nm in names(cases)) { cases[[nm]](); h0 <- heap(); k <- 0",
    "  for (i in 1:5) {",
    "    parallel::mcparallel({ Sys.sleep(0.3); tools::pskill(pid, tools::SIGINT) }, detached = TRUE)",
    "    gctorture2(500)",
    "    how <- tryCatch({ cases[[nm]](); gctorture(FALSE); Sys.sleep(3); 'returned' }, interrupt = function(e) 'interrupted')",
    "    gctorture(FALSE); k <- k + (how == 'interrupted') }",
    "  h1 <- heap()",
    "  cat(if (h1 - h0 < 10) 'ok' else 'FAIL', sprintf('interrupts under gctorture2(500), %s: %d/5 interrupted, R heap %.0f -> %.0f MB\\n', nm, k, h0, h1)) }"
  )),
  run(c(
    "x <- as.double(seq_len(4e6))",
    "r <- tryCatch({ setTimeLimit(elapsed = 0.2); f('as_spanset_point_cpp')(x); 'returned' }, error = function(e) paste('caught', conditionMessage(e)), interrupt = function(e) 'an interrupt')",
    "setTimeLimit()",
    "cat(if (r == 'caught reached elapsed time limit') 'ok' else 'FAIL', 'time limit inside a routine:', r, '\\n')"
  )),
  run(c(
    "pid <- Sys.getpid()",
    "floor <- NA",
    "lat <- function(label, call, delay = 0.5) {",
    "  stamp <- tempfile()",
    "  parallel::mcparallel({ Sys.sleep(delay); writeLines(format(as.numeric(Sys.time()), digits = 17), stamp); tools::pskill(pid, tools::SIGINT) }, detached = TRUE)",
    "  returned <- FALSE",
    "  tryCatch({ call(); returned <- TRUE; Sys.sleep(5) }, interrupt = function(e) NULL)",
    "  done <- as.numeric(Sys.time()); Sys.sleep(0.2)",
    "  took <- done - as.numeric(readLines(stamp))",
    "  if (is.na(floor)) floor <<- took",
    "  # How fast R itself reacts (a collection in progress holds an interrupt back)",
    "  # depends on the machine's load; a routine that never polls runs to its end.",
    "  cat(if (!returned && took < floor + 5) 'ok' else 'FAIL', sprintf('interrupt latency, %s: %.3f s%s\\n', label, took, if (returned) ' (the call returned first)' else ''))",
    "}",
    "lat('R loop (the floor)', function() for (i in 1:1e9) i)",
    "big <- as.double(seq_len(1e6)) * 4; m <- 8192L",
    "xs <- list(big); xe <- list(big + 1); ysz <- rep(1e6L, m); ys <- rep(list(big), m); ye <- rep(list(big + 2), m)",
    "lat('within, 8192 elements of 1e6 spans', function() f('spanset_spanset_within_cpp')(1e6L, xs, xe, ysz, ys, ye, '[]'))",
    "lat('overlaps (), 8192 elements of 1e6 spans', function() f('spanset_spanset_overlaps_cpp')(1e6L, xs, xe, ysz, ye, ye, '()'))",
    "t <- as.double(seq_len(2e6)) * 3; t1 <- t + 1; by <- as.list(seq_len(2e6))",
    "# the call takes under a second on an idle machine: the interrupt must come well inside it",
    "lat('squash by, 2e6 one-element groups', function() f('range_squash_by_cpp')(t, t1, by, FALSE), delay = 0.3)",
    "s8 <- runif(8e6) * 1e9; e8 <- s8 + 1",
    "lat('squash, sorting 8e6 spans', function() f('range_squash_cpp')(s8, e8, FALSE), delay = 0.3)"
  )),
  run(c(
    "ins <- function(v) sub('^.*\\\\] +', '', capture.output(.Internal(inspect(v)))[1])",
    "x <- as.numeric(seq_len(2e7)); w <- sort(c(3, 1, 2, runif(1e5))); b <- list(seq_len(1e6))",
    "i0 <- c(ins(x), ins(w), ins(b[[1]])); h0 <- heap(); s0 <- serialize(x, NULL)",
    "invisible(f('point_intvl_within_cpp')(x, 0, 1, '[]')); invisible(f('point_intvl_within_cpp')(w, 0, 1, '[]'))",
    "invisible(f('range_squash_by_cpp')(as.numeric(1:1e6), as.numeric(1:1e6), b, FALSE))",
    "i1 <- c(ins(x), ins(w), ins(b[[1]])); h1 <- heap()",
    "cat(if (identical(i0, i1) && identical(s0, serialize(x, NULL)) && h1 - h0 < 10) 'ok' else 'FAIL',",
    "    sprintf('ALTREP inputs: forms %s -> %s; R heap %.0f -> %.0f MB\\n', paste(i0, collapse = ' | '), paste(i1, collapse = ' | '), h0, h1))"
  )),
  run(c(
    "g <- f('intvl_intvl_union_cpp'); a <- c(1, 2, 3); b <- c(1, 2)",
    "tm <- function(h) { for (i in 1:50) h(); system.time(for (i in 1:5000) h())[['elapsed']] / 5000 * 1e6 }",
    "ok <- tm(function() g(1, 1, 2, 1)); bad <- tm(function() tryCatch(g(a, a, b, b), error = function(e) NULL))",
    "rs <- tm(function() tryCatch(stop('x'), error = function(e) NULL))",
    "u <- spanset(.POSIXct(c(1, 2, 3), 'UTC'), .POSIXct(c(2, 3, 4), 'UTC'))",
    "vok <- tm(function() span_union(u[1], u[1])); vbad <- tm(function() tryCatch(span_union(u, u[1:2]), error = function(e) NULL))",
    "cat('ok', sprintf('error cost: routine valid %.0f us, error %.0f us (R stop() %.0f us); verb valid %.0f us, error %.0f us\\n', ok, bad, rs, vok, vbad))"
  ))
)
writeLines(lines)
expected <- 1 + 1 + 4 + 1 + 5 + 1 + 1
if (length(lines) != expected || any(startsWith(lines, "FAIL"))) {
  cat(sprintf("longjumps: %d of %d scenarios reported, %d failed\n", length(lines), expected,
              sum(startsWith(lines, "FAIL"))))
  quit(status = 1)
}
cat("longjumps: all", expected, "scenarios ok\n")
