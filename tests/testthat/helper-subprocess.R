# Runs R code in a fresh Rscript process that sees the same libraries as the
# tests, and returns what it printed. Used where a test must disturb its own
# process (signals, gctorture) without risking the test run.
# `ulimit_kb` caps the process's address space, for allocation failures.
run_r <- function(code, ulimit_kb = NULL) {
  libs <- paste0("'", .libPaths(), "'", collapse = ", ")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(sprintf(".libPaths(c(%s))", libs), code), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- if (is.null(ulimit_kb)) {
    suppressWarnings(system2(rscript, c("--vanilla", script), stdout = TRUE, stderr = TRUE))
  } else {
    cmd <- sprintf("ulimit -v %d; exec %s --vanilla %s", ulimit_kb, shQuote(rscript), shQuote(script))
    suppressWarnings(system2("bash", c("-c", shQuote(cmd)), stdout = TRUE, stderr = TRUE))
  }
  structure(out, status = attr(out, "status"))
}
