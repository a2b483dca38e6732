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

# Random elements in normal form: NA, empty, or up to four spans (instants
# among them) with whole, millisecond, microsecond or arbitrary fractional
# seconds, open at either end now and then.
random_text_spansets <- function(n, tz) {
  frac <- list(function(k) 0, function(k) sample(0:999, k, TRUE) / 1e3,
               function(k) sample(0:999999, k, TRUE) / 1e6, function(k) runif(k))
  els <- lapply(seq_len(n), function(i) {
    kind <- sample(c("na", "empty", "spans"), 1, prob = c(0.1, 0.1, 0.8))
    if (kind == "na") return(NA)
    if (kind == "empty") return(numeric(0))
    k <- sample(1:4, 1)
    gaps <- sample(c(0, 1, 60, 3600, 86400 * 30), 2 * k, TRUE)
    # a zero gap between spans would join them; inside a span it is an instant
    between <- seq_len(2 * k) %% 2 == 1 & seq_len(2 * k) > 1
    gaps[between] <- pmax(gaps[between], 1)
    v <- 1.7e9 + sample(-1e9:1e9, 1) + cumsum(gaps)
    v <- v + sample(frac, 1)[[1]](2 * k) * (c(diff(v), 1) > 1)
    v <- cummax(v)
    if (runif(1) < 0.15) v[1] <- -Inf
    if (runif(1) < 0.15) v[2 * k] <- Inf
    v
  })
  x <- do.call(SS, c(els, list(tzone = tz)))
  stopifnot(identical(unS(rec_of(span_squash_by(x, as.list(seq_len(n))))), unS(rec_of(x))))
  x
}
