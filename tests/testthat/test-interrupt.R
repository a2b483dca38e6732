# A user interrupt pending when a long call polls must end that call with R's
# interrupt condition and leave R usable.

test_that("a pending SIGINT interrupts a long conversion and R stays usable", {
  skip_on_os("windows")
  out <- run_r(c(
    "library(chronoset)",
    "f <- getFromNamespace('as_spanset_point_cpp', 'chronoset')",
    "x <- as.double(seq_len(20000))",
    "for (k in 1:5) {",
    "  res <- 'unset'",
    "  how <- tryCatch({",
    "    tools::pskill(Sys.getpid(), tools::SIGINT)",
    "    res <- f(x)",
    "    'returned'",
    "  }, interrupt = function(e) 'interrupted')",
    "  cat(how, identical(res, 'unset'), '\\n')",
    "}",
    "cat('after', identical(f(c(1, NA))$size, c(1L, NA)), '\\n')"
  ))
  expect_identical(grep("^(interrupted|returned)", out, value = TRUE), rep("interrupted TRUE ", 5))
  expect_true("after TRUE " %in% out)
})
