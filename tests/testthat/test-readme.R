# The README quotes the walk-through script and what it prints; from a clone,
# the quotes must be the script as it stands.

test_that("the README quotes tools/walkthrough.R and its output as they are", {
  root <- normalizePath(test_path("..", ".."), mustWork = FALSE)
  tool <- file.path(root, "tools", "readme.R")
  skip_if_not(file.exists(tool) && file.exists(file.path(root, "README.md")),
              "not run from a clone (the README and tools/ are not in the package)")
  env <- new.env()
  sys.source(tool, env)
  r <- env$readme_check(root)
  n <- max(length(r$want), length(r$have))
  diff <- which(vapply(seq_len(n), function(i) !identical(r$want[i], r$have[i]), NA))
  expect(length(diff) == 0L, sprintf(
    "README.md line %d is\n  %s\nbut the script gives\n  %s\nRun `Rscript tools/readme.R`.",
    diff[1], r$have[diff[1]], r$want[diff[1]]))
})
