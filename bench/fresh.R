# Whole-process cost of one-span elements: each side of each job runs in a
# fresh Rscript, R start and data generation included, so what a user waits
# for and the peak memory the machine must have are measured, garbage
# collections and all. The sides alternate across rounds; the table gives the
# medians and chronoset's figure over the peer's (below 1: chronoset is
# cheaper). A "data only" process makes the same data and does nothing else.
# Each child also times its job's call alone, its first in the process.
#
#   R_LIBS=<lib with chronoset>:<lib with ivs, data.table> \
#     Rscript bench/fresh.R [reps] [n] [big]
#
# reps defaults to 3, n to 1e6; big, the size of the heavy build job, to 1e7
# when n >= 1e6 and to 0 (skipped) otherwise.

args <- commandArgs(TRUE)
reps <- if (length(args) >= 1) as.integer(args[[1]]) else 3L
n <- if (length(args) >= 2) as.numeric(args[[2]]) else 1e6
big <- if (length(args) >= 3) as.numeric(args[[3]]) else if (n >= 1e6) 1e7 else 0

gnu_time <- "/usr/bin/time"
if (!file.exists(gnu_time)) {
  stop("GNU time is missing at /usr/bin/time: `apt-get install time` (bench/install-deps.sh does).")
}
rscript <- file.path(R.home("bin"), "Rscript")

# Every child starts alike: a fixed seed, UTC, n from its command line. The
# data code is the same text on both sides, so the data are identical.
prelude <- 'Sys.setenv(TZ = "UTC"); n <- as.numeric(commandArgs(TRUE)[[1]]); set.seed(39)
utc <- function(x) .POSIXct(x, "UTC")'

jobs <- list(
  # Spans of 1000 to 2000 s whose partners start inside them, so every
  # intersection has positive length: closed and half-open spans then give
  # the same start and end.
  intersect = list(
    title = "1. n one-span elements x2 + pairwise intersect",
    peer = "ivs",
    data = 's <- as.double(sample.int(1e9, n, replace = TRUE))
xs <- s; xe <- s + sample(1000:2000, n, replace = TRUE)
ys <- s + sample(0:999, n, replace = TRUE); ye <- ys + sample(1000:2000, n, replace = TRUE)',
    chronoset = 'library(chronoset)
r <- span_intersect(spanset(utc(xs), utc(xe)), spanset(utc(ys), utc(ye)))
ans <- list(unclass(span_start(r)), unclass(span_end(r)))',
    peer_code = 'library(ivs)
r <- iv_pairwise_set_intersect(iv(xs, xe), iv(ys, ye))
ans <- list(iv_start(r), iv_end(r))'
  ),
  # Quote times are distinct, so no two quotes of a key tie and an exact
  # match is one row on both sides.
  asof = list(
    title = "2. keyed as-of join, n trades x n quotes, 1,000 keys",
    peer = "data.table",
    data = 'qt <- as.double(sample.int(1e9, n)); qsym <- sample.int(1000L, n, replace = TRUE)
tt <- as.double(sample.int(1e9, n, replace = TRUE)); sym <- sample.int(1000L, n, replace = TRUE)',
    chronoset = 'library(chronoset)
m <- span_locate_nearest(utc(tt), utc(qt), direction = "before", needles_by = sym, haystack_by = qsym)
ans <- m$haystack',
    peer_code = 'library(data.table)
q <- data.table(sym = qsym, time = utc(qt), id = seq_len(n))
t <- data.table(sym = sym, time = utc(tt))
setkey(q, sym, time)
r <- q[t, roll = TRUE, on = .(sym, time)]
ans <- r$id'
  ),
  # The floor: the two double vectors any span set of n points must hold.
  points = list(
    title = "3. as_spanset() of n points",
    peer = "two doubles",
    data = 'x <- utc(as.double(sample.int(1e9, n, replace = TRUE)))',
    chronoset = 'library(chronoset)
r <- as_spanset(x)
ans <- list(unclass(span_start(r)), unclass(span_end(r)))',
    peer_code = 'a <- unclass(x) + 0; b <- unclass(x) + 0
ans <- list(a, b)'
  ),
  build = list(
    title = "4. big one-span elements built",
    peer = "ivs",
    size = big,
    data = 's <- as.double(sample.int(1e9, n, replace = TRUE)); e <- s + sample(1000:2000, n, replace = TRUE)',
    chronoset = 'library(chronoset)
r <- spanset(utc(s), utc(e))
ans <- list(unclass(span_start(r)), unclass(span_end(r)))',
    peer_code = 'library(ivs)
r <- iv(s, e)
ans <- list(iv_start(r), iv_end(r))'
  ),
  # n half-hour readings from 2000 on (57 years at 1e6) against weekday peak
  # hours 16:00-19:00 in London; the base R way finds each reading's ends
  # among the window bounds and reads the cumulative peak time there.
  tariff = list(
    title = "5. half-hour readings: peak time per reading",
    peer = "findInterval()",
    data = 's <- 946684800 + 1800 * (seq_len(n) - 1); e <- s + 1800
d0 <- as.Date(utc(s[1])) - 1; d1 <- as.Date(utc(e[n])) + 1',
    chronoset = 'library(chronoset)
peak <- span_recurring("16:00", "19:00", d0, d1, days = 1:5, tzone = "Europe/London")
ans <- span_length(span_intersect(spanset(utc(s), utc(e)), peak))',
    peer_code = 'days <- seq(d0, d1, by = "day")
days <- days[as.POSIXlt(days)$wday %in% 1:5]
ws <- as.double(as.POSIXct(paste(days, "16:00"), tz = "Europe/London"))
we <- as.double(as.POSIXct(paste(days, "19:00"), tz = "Europe/London"))
b <- as.vector(rbind(ws, we))
done <- cumsum(we - ws)
cumb <- as.vector(rbind(done - (we - ws), done))
peak_before <- function(t) {
  i <- findInterval(t, b)
  out <- numeric(length(t))
  k <- i > 0
  out[k] <- cumb[i[k]] + ifelse(i[k] %% 2 == 1, t[k] - b[i[k]], 0)
  out
}
ans <- peak_before(e) - peak_before(s)'
  )
)
if (big <= 0) jobs$build <- NULL

# The job's own call is timed inside the child too, past loading its
# package and before the answer is read back (`ans <- ...`): what a first
# call costs once a script has its data and packages.
child <- function(job, side) {
  body <- switch(side, data = "", chronoset = job$chronoset, peer = job$peer_code)
  lines <- strsplit(body, "\n", fixed = TRUE)[[1]]
  lib <- grepl("^library\\(", lines)
  ans <- grepl("^ans <- ", lines)
  timed <- c(lines[lib], "t0 <- proc.time()[[3]]", lines[!lib & !ans],
             "f <- Sys.getenv('CHRONOSET_CALL_TIME'); if (nzchar(f)) cat(proc.time()[[3]] - t0, file = f)",
             lines[ans])
  paste(c(prelude, job$data, if (length(lines)) timed), collapse = "\n")
}

# Both sides in one process at a small size, before anything is timed.
agree <- function(name, job, size = 1e4) {
  env_c <- new.env(); env_p <- new.env()
  run <- function(side, env) {
    code <- sub("commandArgs(TRUE)[[1]]", deparse(format(size, scientific = FALSE)),
                child(job, side), fixed = TRUE)
    suppressPackageStartupMessages(eval(parse(text = code), env))
    env$ans
  }
  a <- run("chronoset", env_c)
  b <- run("peer", env_p)
  same <- isTRUE(all.equal(a, b, check.attributes = FALSE))
  extra <- if (name == "tariff") {
    sprintf(", total peak %.0f h vs %.0f h", sum(a) / 3600, sum(b) / 3600)
  } else ""
  cat(sprintf("agree %-10s n = %g: %s%s\n", name, size, if (same) "yes" else "NO", extra))
  same
}

# Wall seconds and peak resident kB of one fresh process, and the seconds of
# its job's call.
measure <- function(code, size) {
  script <- tempfile(fileext = ".R")
  out <- tempfile()
  call_time <- tempfile()
  writeLines(code, script)
  on.exit(unlink(c(script, out, call_time)))
  status <- system2(gnu_time, c("-f", shQuote("%e %M"), "-o", out, rscript, "--vanilla",
                                shQuote(script), format(size, scientific = FALSE)),
                    stdout = FALSE, stderr = FALSE, env = paste0("CHRONOSET_CALL_TIME=", call_time))
  if (status != 0) stop("child failed: ", code)
  call <- if (file.exists(call_time)) as.numeric(readLines(call_time, warn = FALSE)) else NA_real_
  c(as.numeric(strsplit(readLines(out)[[length(readLines(out))]], " ")[[1]]), call)
}

# Bytes per one-span element, two ways: object.size() of the vector, and what
# R's allocator counts as used after building it (cons cells of 56 bytes,
# vector cells of 8) minus before, after a first small call has loaded and
# compiled whatever the call needs.
bytes_code <- function(build) paste(prelude,
  's <- as.double(sample.int(1e9, n, replace = TRUE)); e <- s + 1000
used <- function() { g <- gc(FALSE); sum(g[, 1] * c(56, 8)) }', build,
  'invisible(make(1:10)); before <- used(); r <- make(seq_len(n)); after <- used()
cat(as.numeric(utils::object.size(r)) / n, (after - before) / n, "\\n")', sep = "\n")
bytes_sides <- list(
  chronoset = 'suppressPackageStartupMessages(library(chronoset)); make <- function(i) spanset(utc(s[i]), utc(e[i]))',
  ivs = 'suppressPackageStartupMessages(library(ivs)); make <- function(i) iv(s[i], e[i])'
)

ok <- vapply(names(jobs), function(nm) agree(nm, jobs[[nm]]), logical(1))
if (!all(ok)) stop("the sides disagree: ", paste(names(jobs)[!ok], collapse = ", "))

cat(sprintf("\n%d rounds, n = %g%s, each side in its own Rscript (R start + data included)\n",
            reps, n, if (big > 0) sprintf(", big = %g", big) else ""))
rows <- list()
for (nm in names(jobs)) {
  job <- jobs[[nm]]
  size <- if (is.null(job$size)) n else job$size
  sides <- c("data", "chronoset", "peer")
  res <- array(NA_real_, c(reps, 3, 3), list(NULL, sides, c("s", "kB", "call")))
  for (r in seq_len(reps)) {
    # Alternate which package goes first, the data-only run between them.
    order <- if (r %% 2 == 1) sides[c(2, 1, 3)] else sides[c(3, 1, 2)]
    for (side in order) res[r, side, ] <- measure(child(job, side), size)
  }
  med <- apply(res, c(2, 3), median)
  ratio_t <- median(res[, "chronoset", "s"] / res[, "peer", "s"])
  ratio_m <- median(res[, "chronoset", "kB"] / res[, "peer", "kB"])
  # Net of the data-only process, from the medians; a peer whose own work is
  # lost in the noise of R start (under 0.05 s) gives no time ratio.
  net <- sweep(med[c("chronoset", "peer"), ], 2, med["data", ])
  net_t <- if (net["peer", "s"] >= 0.05) net["chronoset", "s"] / net["peer", "s"] else NA
  net_m <- if (net["peer", "kB"] > 1024) net["chronoset", "kB"] / net["peer", "kB"] else NA
  call_r <- median(res[, "chronoset", "call"] / res[, "peer", "call"])
  rows[[nm]] <- data.frame(
    job = job$title, peer = job$peer, size = format(size, scientific = TRUE),
    data_s = med["data", "s"], chronoset_s = med["chronoset", "s"], peer_s = med["peer", "s"],
    t_ratio = ratio_t, t_ratio_net = net_t,
    chronoset_call_s = med["chronoset", "call"], peer_call_s = med["peer", "call"], call_ratio = call_r,
    data_MB = med["data", "kB"] / 1024, chronoset_MB = med["chronoset", "kB"] / 1024,
    peer_MB = med["peer", "kB"] / 1024, mem_ratio = ratio_m, mem_ratio_net = net_m
  )
  cat(".")
}
cat("\n\n")
tab <- do.call(rbind, rows)
rownames(tab) <- NULL
num <- vapply(tab, is.numeric, logical(1))
tab[num] <- lapply(tab[num], round, 2)
options(width = 250)
print(tab, right = FALSE)
cat("\n(medians over rounds; *_ratio = chronoset / peer per round, median; *_net = the\n",
    " medians less the data-only median, chronoset / peer, NA where the peer's net is\n",
    " under 0.05 s or 1 MB; *_call_s = the job's call alone, timed in its fresh process\n",
    " past loading the package and before reading the answer back; MB = peak resident set)\n", sep = "")

cat(sprintf("\nbytes per one-span element at n = %g (object.size / allocator count):\n", n))
for (nm in names(bytes_sides)) {
  script <- tempfile(fileext = ".R")
  writeLines(bytes_code(bytes_sides[[nm]]), script)
  v <- as.numeric(strsplit(trimws(system2(rscript, c("--vanilla", shQuote(script),
                                                     format(n, scientific = FALSE)),
                                          stdout = TRUE)), " +")[[1]])
  unlink(script)
  cat(sprintf("  %-10s %7.1f  %7.1f\n", nm, v[[1]], v[[2]]))
}
