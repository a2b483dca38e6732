# A short tour of what chronoset does, run against the installed package.
library(chronoset)
cs <- function(name) getFromNamespace(name, "chronoset")
show <- function(label, rec) {
  cat(label, "\n")
  for (i in seq_along(rec$size)) {
    k <- rec$size[i]
    body <- if (is.na(k)) "NA" else if (k == 0) "<empty>" else
      paste(sprintf("[%s, %s]", format(.POSIXct(rec$starts[[i]], "UTC")),
                    format(.POSIXct(rec$ends[[i]], "UTC"))), collapse = " ")
    cat(sprintf("  %d: %s\n", i, body))
  }
}
t0 <- as.double(as.POSIXct("2026-12-14 09:00", tz = "UTC"))
hour <- 3600

show("Intervals (start + signed length) become span sets:",
     cs("as_spanset_intvl_cpp")(c(t0, t0 + 8 * hour, NA), c(2 * hour, -1 * hour, hour)))
show("Ranges (two ends, either order):",
     cs("as_spanset_range_cpp")(c(t0, t0 + 5 * hour), c(t0 + hour, t0 + 3 * hour)))
show("Points become instants:",
     cs("as_spanset_point_cpp")(c(t0, NaN)))
