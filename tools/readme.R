# The README quotes tools/walkthrough.R: the lines the script marks with
# "# >> README" ... "# << README" (markers left out) and the whole of what it
# prints. This keeps the quotes current:
#   Rscript tools/readme.R          # rewrite README.md from the script
#   Rscript tools/readme.R --check  # fail, saying where, when they differ
# The test suite runs the check whenever it runs from a clone.

readme_root <- function() {
  here <- tryCatch(normalizePath(sys.frame(1)$ofile, mustWork = TRUE), error = function(e) NULL)
  if (is.null(here)) {
    f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
    here <- normalizePath(f[[1]], mustWork = TRUE)
  }
  dirname(dirname(here))
}

# The quoted lines of the script, blocks separated by a blank line.
walkthrough_steps <- function(script) {
  lines <- readLines(script)
  open <- grep("^# >> README", lines)
  close <- grep("^# << README", lines)
  stopifnot(length(open) > 0, length(open) == length(close), all(open < close))
  blocks <- Map(function(a, b) lines[seq.int(a + 1L, b - 1L)], open, close)
  head(unlist(lapply(blocks, c, "")), -1)
}

# What the script prints, run in a fresh R process on the installed package.
walkthrough_output <- function(script) {
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- system2(rscript, c("--vanilla", shQuote(script)), stdout = TRUE, stderr = TRUE,
                 env = c(sprintf("R_LIBS=%s", paste(.libPaths(), collapse = .Platform$path.sep)),
                         "LC_ALL=C.UTF-8"))
  if (!is.null(attr(out, "status"))) stop("tools/walkthrough.R failed:\n", paste(out, collapse = "\n"))
  out
}

# README.md with the text between each pair of markers replaced.
readme_filled <- function(readme, parts) {
  lines <- readLines(readme)
  for (name in names(parts)) {
    a <- grep(sprintf("^<!-- walkthrough %s -->$", name), lines)
    b <- grep(sprintf("^<!-- /walkthrough %s -->$", name), lines)
    stopifnot(length(a) == 1L, length(b) == 1L, a < b)
    lang <- if (name == "steps") "r" else ""
    lines <- c(lines[seq_len(a)], paste0("```", lang), parts[[name]], "```", lines[b:length(lines)])
  }
  lines
}

readme_check <- function(root) {
  script <- file.path(root, "tools", "walkthrough.R")
  readme <- file.path(root, "README.md")
  want <- readme_filled(readme, list(steps = walkthrough_steps(script),
                                     output = walkthrough_output(script)))
  list(want = want, have = readLines(readme), readme = readme)
}

if (sys.nframe() == 0L) {
  r <- readme_check(readme_root())
  if ("--check" %in% commandArgs(TRUE)) {
    if (!identical(r$want, r$have)) {
      at <- which(r$want[seq_len(min(length(r$want), length(r$have)))] !=
                    r$have[seq_len(min(length(r$want), length(r$have)))])[1]
      stop("README.md does not quote tools/walkthrough.R as it stands (first difference at line ",
           if (is.na(at)) min(length(r$want), length(r$have)) + 1L else at,
           "): run `Rscript tools/readme.R`.", call. = FALSE)
    }
  } else {
    writeLines(r$want, r$readme)
  }
}
