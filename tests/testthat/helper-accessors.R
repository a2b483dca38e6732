# Expected values for the accessors and unnest.

# A POSIXct vector in the exact form the routines return.
P <- function(x, tz = "UTC") structure(as.double(x), class = c("POSIXct", "POSIXt"), tzone = tz)

# Inputs dressed with attributes a routine has no business touching, so that
# a change to any of them (or to the values) shows.
dressed_record <- function() {
  rec <- S(c(10, 20, 30, 40), numeric(0), NA, c(5, 5))
  names(rec$size) <- letters[1:4]
  names(rec$starts) <- letters[1:4]
  rec$starts[[1]] <- structure(rec$starts[[1]], names = c("p", "q"), extra = "keep")
  rec$ends[[4]] <- structure(rec$ends[[4]], class = c("POSIXct", "POSIXt"), tzone = "UTC")
  rec$starts[3] <- list("ignored for an NA element")
  rec
}

# A deep copy to compare against after a call.
deep_copy <- function(x) unserialize(serialize(x, NULL))

# Like run_r(), but gives up after `seconds`: for code whose failure would be
# a hang. The status is 124 when the time ran out.
run_r_within <- function(code, seconds = 60) {
  libs <- paste0("'", .libPaths(), "'", collapse = ", ")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(sprintf(".libPaths(c(%s))", libs), code), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- suppressWarnings(system2(rscript, c("--vanilla", script), stdout = TRUE, stderr = TRUE,
                                  timeout = seconds))
  structure(out, status = attr(out, "status"))
}
