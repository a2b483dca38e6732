# Runs R code in a fresh Rscript process that sees the same libraries as the
# tests, and returns what it printed. Used where a test must disturb its own
# process (signals, gctorture) without risking the test run.
run_r <- function(code) {
  libs <- paste0("'", .libPaths(), "'", collapse = ", ")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(sprintf(".libPaths(c(%s))", libs), code), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- suppressWarnings(system2(rscript, c("--vanilla", script), stdout = TRUE, stderr = TRUE))
  structure(out, status = attr(out, "status"))
}
