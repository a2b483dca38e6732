# Seeded random calls of every registered routine, valid and malformed inputs
# mixed, for a bounded time. Any crash or sanitizer report ends the process;
# R errors are expected for malformed input and counted.
#   Rscript tools/fuzz.R [seconds] [seed]
args <- commandArgs(trailingOnly = TRUE)
budget <- if (length(args) >= 1) as.numeric(args[[1]]) else 60
seed <- if (length(args) >= 2) as.integer(args[[2]]) else 1L
set.seed(seed)
library(chronoset)
invisible(lapply(list.files("tests/testthat", "^helper-routines\\.R$", full.names = TRUE), source))

routines <- intersect(names(routine_kinds), sub("^_chronoset_", "", names(getDLLRegisteredRoutines("chronoset")$.Call)))

rand_time <- function(k) sample(c(-Inf, Inf, NaN, seq(-20, 20)), k, replace = TRUE,
                               prob = c(1, 1, 0.5, rep(3, 41)))

rand_element <- function() {
  u <- runif(1)
  if (u < 0.1) return(NULL)  # NA
  if (u < 0.2) return(numeric())
  k <- sample(1:6, 1)
  pts <- sort(sample(c(-Inf, seq(-30, 30), Inf), 2 * k, replace = TRUE))
  pts
}

# Operands all missing or all empty are their own edges, as are sizes 0 and
# 1 (drawn often below).
rand_operand <- function(kind, n) {
  fill <- sample(c("mixed", "na", "empty"), 1, prob = c(0.8, 0.1, 0.1))
  switch(kind,
    ss = , ss_s = , ss_e = {
      els <- switch(fill, mixed = replicate(n, rand_element(), simplify = FALSE),
                    na = rep(list(NULL), n), empty = rep(list(numeric()), n))
      size <- vapply(els, function(e) if (is.null(e)) NA_integer_ else length(e) %/% 2L, 1L)
      starts <- lapply(els, function(e) if (is.null(e)) NULL else e[seq_along(e) %% 2 == 1])
      ends <- lapply(els, function(e) if (is.null(e)) NULL else e[seq_along(e) %% 2 == 0])
      r <- list(size, starts, ends)
      if (kind == "ss_s") r[-3] else if (kind == "ss_e") r[-2] else r
    },
    # the class's layout mostly, the three parts now and then
    rec = {
      r <- rand_operand("ss", n)
      list(if (runif(1) < 0.8) as_compact(r) else setNames(r, c("size", "starts", "ends")))
    },
    iv = if (fill == "na") list(rep(NA_real_, n), rep(NA_real_, n)) else
      list(rand_time(n), sample(c(-Inf, Inf, NA, -5:5), n, replace = TRUE)),
    rg = if (fill == "na") list(rep(NA_real_, n), rep(NA_real_, n)) else list(rand_time(n), rand_time(n)),
    pt = list(if (fill == "na") rep(NA_real_, n) else rand_time(n)),
    str = list(sample(c("[]", "()", "", NA, "hole", "inf", "drop", "UTC", "Europe/Paris", "Not/AZone",
                        "any", "before", "after", "equals", "within", "first", "last", "all"), 1)),
    flag = list(sample(c(TRUE, FALSE, NA), 1)),
    by = list(replicate(sample(0:5, 1), sample.int(max(n, 1), sample(0:4, 1), replace = TRUE),
                        simplify = FALSE)),
    fmt = fmt_operand(n),
    iso = fmt_operand(n)[1:2],
    txt = list(rand_text(n)),
    tod = list(sample(c("09:00", "9:30", "24:00", "24:01", "12:30:15", "", NA, "ab:cd"), n, replace = TRUE)),
    sched = list(sample(c(0, 3600, 86400, NA, 1.5), n, TRUE), sample(c(0, 7200, 86400, NA), n, TRUE),
                 sample(c(17000, 19800, 15000, NA), n, TRUE), sample(c(17005, 19810, 14000, NA), n, TRUE),
                 replicate(n, sample(c(1:7, NA), sample(0:3, 1)), simplify = FALSE), n,
                 sample(c("UTC", "Europe/Berlin", "Pacific/Apia", "America/Sao_Paulo"), 1),
                 sample(c("roll-forward", "roll-backward", "NA", "error"), 1),
                 sample(c("earliest", "latest", "NA", "error"), 1),
                 replicate(n, sample(c(17000:17010, NA, Inf, 19800.5), sample(0:3, 1)), simplify = FALSE)),
    num = list(sample(c(NA, NaN, Inf, 0, 60, -3600, 1.5, 1e9), n, replace = TRUE)),
    period = list(sample(c("UTC", "Europe/Berlin", "Australia/Lord_Howe"), 1),
                  sample(c("seconds", "day", "week", "month"), 1), sample(c(1, 3, 12, 900, 3600), 1),
                  sample(1:7, 1)),
    round = list(sample(c("UTC", "Europe/Berlin", "Australia/Lord_Howe"), 1),
                 sample(c("seconds", "day", "week", "month"), 1), sample(c(1, 3, 7, 12, 900, 5400), 1),
                 sample(c("out", "in", "nearest"), 1), sample(1:7, 1)),
    key = rand_key(n),
    runs = rand_runs(n),
    count = list(as.double(n)),
    dist = list(sample(c(0, 1, 30, 3600, Inf), 1)),
    gap = list(sample(c(0, 1, 5, Inf), 1)),
    rule = list(sample(c(0, 1, 5, Inf), 1), sample(c(0, 1, 2, 5), 1)),
    tol = sample(list(list(0, 0), list(3, 0), list(0, 2), list(Inf, 0)), 1)[[1]],
    pads = list(sample(c(0, 1, -2, 5), sample(c(n, 1), 1), replace = TRUE),
                sample(c(0, 1, -2, 5), sample(c(n, 1), 1), replace = TRUE)),
    limits = list(sample(c(0, 1, 5), sample(c(n, 1), 1), replace = TRUE),
                  sample(c(Inf, 2, 10), sample(c(n, 1), 1), replace = TRUE))
  )
}

# Key ids of a join within groups for sides of nx and ny elements: shared by
# both sides, found on one side only (the needles' ids below the haystack's),
# or spread over many groups most of which are empty. A side of size 0 has an
# empty key vector, whatever the other side holds.
rand_keys <- function(nx, ny) {
  form <- sample(c("shared", "apart", "sparse"), 1)
  g <- switch(form, shared = sample(1:3, 1), apart = sample(2:5, 1), sparse = nx + ny + sample(0:40, 1))
  if (g == 0L && nx + ny > 0) g <- 1L
  if (form == "apart") {
    cut <- sample(seq_len(g - 1), 1)
    x <- sample.int(cut, nx, replace = TRUE)
    y <- cut + sample.int(g - cut, ny, replace = TRUE)
  } else {
    x <- sample.int(max(g, 1), nx, replace = TRUE)
    y <- sample.int(max(g, 1), ny, replace = TRUE)
  }
  list(as.integer(x), as.integer(y), as.integer(g))
}

# The group ids of a self-join: none at all (one group) or one per element.
rand_key <- function(n) {
  if (runif(1) < 0.3) return(list(integer(), sample(0:3, 1)))
  g <- sample(1:4, 1)
  list(sample.int(g, n, replace = TRUE), g)
}

# Groups as runs of an order vector: some positions in no group, some runs
# of length 0.
rand_runs <- function(n) {
  ord <- sample.int(n, sample.int(n + 1L, 1) - 1L)
  k <- sample(0:4, 1)
  runs <- if (k == 0) integer() else diff(c(0L, sort(sample(0:length(ord), k - 1, replace = TRUE)), length(ord)))
  list(as.integer(ord), as.integer(runs))
}

# Span sets in text form, cut, spliced and salted so that the reader meets
# every way a text can end early or go wrong.
rand_text <- function(n) {
  pieces <- c("2024-03-04T09:00:00Z", "2024-03-04T09:00:00.123+01:00", "1969-12-31T23:59:59-0530",
              "-Inf", "Inf", "@1e300", "@-5", "+12345-01-01T00:00:00Z", "/", "|", "{}", "NA", " ",
              "T", ":", ".", "+", "-", "9", "", "@", "2024-02-29T23:59:59.999999999Z",
              # PostgreSQL range literals and their pieces
              "[", "(", "]", ")", "{", "}", ",", "\"", "\\", "empty", "infinity", "-infinity", " BC",
              "2024-03-04 09:00:00+01", "\"0044-03-15 12:53:28+00:53:28 BC\"", "0001-01-01 00:00:00.000001+05:30",
              "{[2024-03-04 09:00:00+00,2024-03-04 10:00:00+00),(,infinity]}")
  vapply(seq_len(n), function(i) {
    if (runif(1) < 0.05) return(NA_character_)
    t <- paste(sample(pieces, sample(1:6, 1), replace = TRUE), collapse = "")
    if (runif(1) < 0.3 && nchar(t) > 0) t <- substr(t, 1, sample(nchar(t), 1))
    t
  }, "")
}

# Offsets and marks for `m` values (one per span of the record before them),
# and a width.
fmt_operand <- function(m) {
  offsets <- function() sample(c(NA, 0L, 3600L, -18000L, 3208L, -1L, .Machine$integer.max,
                                 -.Machine$integer.max), m, replace = TRUE)
  marks <- function() sample(c(TRUE, FALSE, NA), m, replace = TRUE)
  list(offsets(), offsets(), marks(), marks(), sample(c(0, 5, 30, Inf, NA, -1), 1))
}

junk <- function() {
  switch(sample(8, 1), NULL, "a", 1L, TRUE, list(1), as.double(1:sample(1:40, 1)),
         c(NA_integer_, -1L, .Machine$integer.max), numeric())
}

mutate <- function(args) {
  i <- sample(length(args), 1)
  a <- args[[i]]
  # a record's fields, one level down, as often as the record itself
  rec <- is.list(a) && !is.null(names(a)) && "size" %in% names(a) && runif(1) < 0.5
  if (rec) {
    field <- sample(length(a), 1)
    # a field turned to NULL is dropped from the one-element list
    m <- mutate(list(a[[field]]))
    args[[i]][field] <- list(if (length(m)) m[[1]] else NULL)
    return(args)
  }
  op <- sample(4, 1)
  if (op == 1 && length(a) > 0) {
    a <- a[seq_len(sample(0:(length(a) - 1), 1))]
  } else if (op == 2 && is.list(a) && length(a) > 0) {
    a[sample(length(a), 1)] <- list(junk())
  } else if (op == 3 && is.integer(a) && length(a) > 0) {
    a[sample(length(a), 1)] <- sample(c(NA, -1L, -.Machine$integer.max, .Machine$integer.max, 0L, 1L, 7L, 40L), 1)
  } else {
    a <- junk()
  }
  args[[i]] <- a
  args
}

# The valid calls at the edges that the tests make, drawn now and then and
# mutated as the rest.
edges <- unlist(lapply(routines, edge_calls), recursive = FALSE)

calls <- 0; errors <- 0; t0 <- Sys.time()
while (as.numeric(difftime(Sys.time(), t0, units = "secs")) < budget) {
  if (runif(1) < 0.1) {
    edge <- edges[[sample.int(length(edges), 1)]]
    args <- if (runif(1) < 0.4) mutate(edge$args) else edge$args
    res <- tryCatch(do.call(getFromNamespace(sub(" .*", "", edge$label), "chronoset"), args), error = function(e) e)
    calls <- calls + 1
    if (inherits(res, "error")) errors <- errors + 1
    next
  }
  routine <- sample(routines, 1)
  kinds <- routine_kinds[[routine]]
  ops <- c("ss", "rec", "iv", "pt")
  two <- sum(kinds %in% ops) == 2
  u <- runif(1)
  n <- if (u < 0.02) sample(8190:8300, 1) else if (u < 0.25) sample(0:1, 1) else sample(0:40, 1)
  lens <- rep(n, length(kinds))
  if (two) lens[which(kinds %in% ops)[sample(2, 1)]] <- sample(c(n, 0, 1), 1)
  parts <- Map(rand_operand, kinds, lens)
  # the keys of a join follow the sizes of its two sides
  if ("keys" %in% kinds) {
    sides <- lens[kinds %in% ops]
    parts[[which(kinds == "keys")]] <- rand_keys(sides[1], sides[2])
  }
  args <- unname(do.call(c, parts))
  if (routine == "tzone_is_valid_cpp") args <- rand_operand("str", 1)
  # mostly as many offsets and marks as the record has spans
  if (routine %in% c("spanset_format_cpp", "spanset_iso_cpp", "spanset_pg_cpp") && runif(1) < 0.9) {
    # the record as one argument, or as its three parts
    rec <- is.list(args[[1]])
    spans <- sum(if (rec) args[[1]]$size else args[[1]], na.rm = TRUE)
    at <- if (rec) 1L else 3L
    take <- if (routine == "spanset_format_cpp") 1:5 else 1:2
    args[at + take] <- fmt_operand(spans)[take]
  }
  if (runif(1) < 0.4) args <- mutate(args)
  res <- tryCatch(do.call(getFromNamespace(routine, "chronoset"), args), error = function(e) e)
  calls <- calls + 1
  if (inherits(res, "error")) errors <- errors + 1
}
cat(sprintf("fuzz: %d calls in %.0fs, %d rejected with an R error (seed %d)\n",
            calls, budget, errors, seed))
