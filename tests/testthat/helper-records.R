# Shorthands for building and comparing span-set records in tests.

# A span-set record from elements written as NA (an NA element), numeric(0)
# (an empty element) or c(s1, e1, s2, e2, ...) (spans in that order).
S <- function(...) {
  els <- list(...)
  n <- length(els)
  size <- integer(n)
  starts <- vector("list", n)
  ends <- vector("list", n)
  for (i in seq_len(n)) {
    e <- els[[i]]
    if (length(e) == 1 && is.na(e) && !is.nan(e)) {
      size[i] <- NA_integer_
    } else {
      e <- as.double(e)
      stopifnot(length(e) %% 2 == 0)
      m <- matrix(e, nrow = 2)
      size[i] <- ncol(m)
      starts[i] <- list(m[1, ])
      ends[i] <- list(m[2, ])
    }
  }
  list(size = size, starts = starts, ends = ends)
}

# The elements of a record back in the form S() takes, for readable failures.
unS <- function(rec) {
  lapply(seq_along(rec$size), function(i) {
    if (is.na(rec$size[i])) return(NA)
    as.vector(rbind(rec$starts[[i]], rec$ends[[i]]))
  })
}

# Calls a routine with a record spliced in as its size, starts, ends arguments.
with_rec <- function(f, rec, ...) do.call(f, c(unname(rec), list(...)))

# A record is well formed when NA elements hold NULL and the others hold
# double vectors of exactly `size` values.
expect_well_formed <- function(rec) {
  expect_named(rec, c("size", "starts", "ends"))
  expect_type(rec$size, "integer")
  n <- length(rec$size)
  expect_length(rec$starts, n)
  expect_length(rec$ends, n)
  for (i in seq_len(n)) {
    if (is.na(rec$size[i])) {
      expect_null(rec$starts[[i]])
      expect_null(rec$ends[[i]])
    } else {
      expect_identical(typeof(rec$starts[[i]]), "double")
      expect_length(rec$starts[[i]], rec$size[i])
      expect_length(rec$ends[[i]], rec$size[i])
    }
  }
  invisible(rec)
}

cpp <- function(name) getFromNamespace(name, "chronoset")
