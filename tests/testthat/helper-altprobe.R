# Builds tests/testthat/fixtures/altprobe.c once per test run and returns the
# path of the shared library, or skips where nothing can be compiled.
altprobe_path <- local({
  built <- NULL
  function() {
    skip_on_cran()
    skip_on_os("windows")
    if (!is.null(built)) return(built)
    tmp <- tempfile("altprobe")
    dir.create(tmp)
    file.copy(test_path("fixtures", "altprobe.c"), tmp)
    old <- setwd(tmp)
    on.exit(setwd(old))
    ok <- system2(file.path(R.home("bin"), "R"), c("CMD", "SHLIB", "altprobe.c"),
                  stdout = FALSE, stderr = FALSE) == 0
    if (!ok) skip("cannot compile the ALTREP test fixture")
    built <<- file.path(tmp, paste0("altprobe", .Platform$dynlib.ext))
    built
  }
})

# Lines for run_r(): load the fixture and define
# alt(values, hook, null_dataptr, keep), an ALTREP vector whose methods call
# hook("<method>") first.
altprobe_code <- function() {
  c(sprintf("dyn.load('%s')", altprobe_path()),
    "alt <- function(values, hook = NULL, null_dataptr = TRUE, keep = NULL) .Call('altprobe_make', values, hook, null_dataptr, keep)")
}
