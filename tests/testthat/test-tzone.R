# Time-zone names checked against tzdb's database.

test_that("known, unknown, empty and NA names", {
  valid <- cpp("tzone_is_valid_cpp")
  cases <- list(
    list("UTC", TRUE),
    list("America/New_York", TRUE),
    list("Europe/Paris", TRUE),
    list("Nowhere/Atlantis", FALSE),
    list("Europe/Paris ", FALSE),
    list("", TRUE),
    list(NA_character_, FALSE),
    list(c("Nowhere/Atlantis", "UTC"), FALSE)  # only the first element counts
  )
  for (case in cases) expect_identical(valid(case[[1]]), case[[2]], info = case[[1]][1])
  expect_error(valid(character(0)), "Expecting a single string value")
  expect_error(valid(1), "Expecting a single string value")
})

test_that("without tzdb the check fails cleanly, and succeeds once tzdb can be found", {
  skip_on_os("windows")
  dll <- file.path(system.file("libs", package = "chronoset"), "chronoset.so")
  skip_if_not(file.exists(dll))
  # A library holding Rcpp but not tzdb; the shared object is loaded on its
  # own, since the package itself would bring tzdb in.
  out <- run_r_within(c(
    "only_rcpp <- tempfile('lib'); dir.create(only_rcpp)",
    sprintf("file.symlink('%s', file.path(only_rcpp, 'Rcpp'))", system.file(package = "Rcpp")),
    "paths <- environment(.libPaths)",
    "full <- .libPaths()",
    "assign('.lib.loc', c(only_rcpp, .Library), envir = paths)",
    "loadNamespace('Rcpp')",
    sprintf("dll <- dyn.load('%s')", dll),
    "f <- function(z) .Call(getNativeSymbolInfo('_chronoset_tzone_is_valid_cpp', dll), z)",
    "cat('empty', f(''), '\\n')",
    "for (k in 1:2) cat('try', k, tryCatch(f('UTC'), error = function(e) conditionMessage(e)), '\\n')",
    "assign('.lib.loc', c(only_rcpp, full), envir = paths)",
    "cat('later', f('UTC'), f('Nowhere/Atlantis'), '\\n')"
  ))
  expect_null(attr(out, "status"))
  expect_true("empty TRUE " %in% out)
  expect_match(grep("^try", out, value = TRUE), "no package called .tzdb.")
  expect_length(grep("^try", out), 2)
  expect_true("later TRUE FALSE " %in% out)
})
