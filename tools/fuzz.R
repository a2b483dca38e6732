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

rand_operand <- function(kind, n) {
  switch(kind,
    ss = , ss_s = , ss_e = {
      els <- replicate(n, rand_element(), simplify = FALSE)
      size <- vapply(els, function(e) if (is.null(e)) NA_integer_ else length(e) %/% 2L, 1L)
      starts <- lapply(els, function(e) if (is.null(e)) NULL else e[seq_along(e) %% 2 == 1])
      ends <- lapply(els, function(e) if (is.null(e)) NULL else e[seq_along(e) %% 2 == 0])
      r <- list(size, starts, ends)
      if (kind == "ss_s") r[-3] else if (kind == "ss_e") r[-2] else r
    },
    iv = list(rand_time(n), sample(c(-Inf, Inf, NA, -5:5), n, replace = TRUE)),
    rg = list(rand_time(n), rand_time(n)),
    pt = list(rand_time(n)),
    str = list(sample(c("[]", "()", "", NA, "hole", "inf", "drop", "UTC", "Europe/Paris", "Not/AZone"), 1)),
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
                  sample(1:7, 1))
  )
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

calls <- 0; errors <- 0; t0 <- Sys.time()
while (as.numeric(difftime(Sys.time(), t0, units = "secs")) < budget) {
  routine <- sample(routines, 1)
  kinds <- routine_kinds[[routine]]
  two <- sum(kinds %in% c("ss", "iv", "pt")) == 2
  n <- if (runif(1) < 0.02) sample(8190:8300, 1) else sample(0:40, 1)
  lens <- rep(n, length(kinds))
  if (two) lens[which(kinds %in% c("ss", "iv", "pt"))[sample(2, 1)]] <- sample(c(n, 0, 1), 1)
  args <- unname(do.call(c, Map(rand_operand, kinds, lens)))
  if (routine == "tzone_is_valid_cpp") args <- rand_operand("str", 1)
  # mostly as many offsets and marks as the record has spans
  if (routine == "spanset_format_cpp" && runif(1) < 0.9) {
    args[4:8] <- fmt_operand(sum(args[[1]], na.rm = TRUE))
  }
  if (routine %in% c("spanset_iso_cpp", "spanset_pg_cpp") && runif(1) < 0.9) {
    args[4:5] <- fmt_operand(sum(args[[1]], na.rm = TRUE))[1:2]
  }
  if (runif(1) < 0.4) args <- mutate(args)
  res <- tryCatch(do.call(getFromNamespace(routine, "chronoset"), args), error = function(e) e)
  calls <- calls + 1
  if (inherits(res, "error")) errors <- errors + 1
}
cat(sprintf("fuzz: %d calls in %.0fs, %d rejected with an R error (seed %d)\n",
            calls, budget, errors, seed))
