# Runs the test suite against the installed package and ends with one line
# "N passed, N failed". An optional argument filters test files by name.
args <- commandArgs(trailingOnly = TRUE)
library(testthat)
# CI runs the suite on two libraries (the distribution's packages and the
# current releases): say which releases this run saw.
pkgs <- c("Rcpp", "tzdb", "rlang", "vctrs", "testthat", "lubridate", "timechange",
          "dplyr", "tibble", "pillar", "tidyr", "data.table", "ivs", "clock",
          "future", "future.apply")
vers <- vapply(pkgs, function(p) tryCatch(format(packageVersion(p)), error = function(e) "-"), "")
cat(strwrap(paste0("R ", getRversion(), "; ", paste(pkgs, vers, collapse = ", "),
                   "; chronoset from ", dirname(find.package("chronoset"))), exdent = 2), sep = "\n")
# Snapshot tests are skipped "on CRAN"; this runner is the developers' and CI's.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
res <- test_dir(
  "tests/testthat",
  package = "chronoset",
  load_package = "installed",
  filter = if (length(args)) args[[1]] else NULL,
  reporter = ProgressReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE
)
df <- as.data.frame(res)
passed <- sum(df$passed)
failed <- sum(df$failed) + sum(df$error)
cat(sprintf("%d passed, %d failed\n", passed, failed))
quit(status = if (failed > 0 || passed == 0) 1 else 0)
