# Checks the built documentation site (tools/site.sh) in headless Chromium,
# read from file:// as a reader who opens the folder would:
#
#   Rscript tools/site-test.R [site folder, default docs] [artifact folder, default artifacts/site]
#
# Every page of the site is loaded, and the run fails on
# - a link to a page or file of the site that does not exist, or to an anchor
#   that the page it points to lacks;
# - a file the page loads (script, style sheet, image) that is missing;
# - an image that does not load or decode;
# - a reference example that stopped with an error (pkgdown prints the error
#   into the page, marked `span.r-err`, and goes on);
# - an uncaught JavaScript error, or a console.error() call.
# Links to other sites are counted, not followed: the check runs offline, and
# every name lookup is made to fail so that it behaves the same on a machine
# that is online. pkgdown's pages load a few libraries from public CDNs; those
# are replaced by stand-ins that do nothing, so that the site's own script
# runs to its end and its errors show.
#
# It keeps screenshots of the home page and of one reference page in the
# artifact folder and prints their paths. When Chromium is missing or does
# not answer, the check fails.
#
# Chromium is driven through the DevTools protocol over a pair of named pipes
# (--remote-debugging-pipe), so nothing beyond R, jsonlite and Chromium is
# needed.

args <- commandArgs(trailingOnly = TRUE)
script <- sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE))
root <- normalizePath(if (length(script)) file.path(dirname(script[1]), "..") else ".")
site <- normalizePath(if (length(args) >= 1) args[1] else file.path(root, "docs"), mustWork = FALSE)
artifacts <- if (length(args) >= 2) args[2] else file.path(root, "artifacts", "site")
# The pages to keep a picture of, by the name of the picture.
screenshots <- c(home = "index.html", "reference-span_locate_overlaps" = "reference/span_locate_overlaps.html")
page_timeout <- 30

`%||%` <- function(a, b) if (is.null(a)) b else a
# Set once the browser runs; a failure closes it before quitting.
shutdown <- function() NULL
fail <- function(...) {
  message("site test: ", ...)
  shutdown()
  quit(status = 1, save = "no")
}
if (!file.exists(file.path(site, "index.html"))) {
  fail("no site in ", site, ": build it first with `bash tools/site.sh`.")
}
if (!requireNamespace("jsonlite", quietly = TRUE)) fail("the jsonlite package is needed.")
chromium <- Sys.getenv("CHROMIUM", "")
if (!nzchar(chromium)) {
  chromium <- Sys.which(c("chromium", "chromium-browser", "google-chrome"))
  chromium <- chromium[nzchar(chromium)][1]
}
if (is.na(chromium) || !nzchar(chromium)) {
  fail("Chromium was not found (install Debian's `chromium`, or set CHROMIUM to the browser's path).")
}
dir.create(artifacts, recursive = TRUE, showWarnings = FALSE)
artifacts <- normalizePath(artifacts)

# ---- the browser --------------------------------------------------------------

work <- tempfile("site-test-")
dir.create(work)
pipe_in <- file.path(work, "to-browser")
pipe_out <- file.path(work, "from-browser")
browser_log <- file.path(work, "chromium.log")
if (system2("mkfifo", shQuote(c(pipe_in, pipe_out))) != 0) fail("could not make the named pipes in ", work)

# --no-sandbox: the sandbox needs user namespaces, which a container run as
# root does not give; the pages are this site's own files.
# The resolver rule makes every name lookup fail, so that no page reaches
# the network and the outcome does not depend on whether there is one.
flags <- c("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
           "--no-first-run", "--no-default-browser-check", "--disable-extensions",
           "--hide-scrollbars", "--mute-audio", "--remote-debugging-pipe",
           "--host-resolver-rules=MAP * ~NOTFOUND",
           paste0("--user-data-dir=", file.path(work, "profile")), "about:blank")
# The shell opens the pipes as fds 3 and 4 for the browser, and waits there
# until this process has opened the other ends; so the browser starts in the
# background and leaves its process id in a file.
pid_file <- file.path(work, "pid")
system(paste(
  "exec >/dev/null 2>", shQuote(browser_log), ";",
  shQuote(chromium), paste(shQuote(flags), collapse = " "),
  "3<", shQuote(pipe_in), "4>", shQuote(pipe_out), "& echo $! >", shQuote(pid_file)), wait = FALSE)
to_browser <- fifo(pipe_in, "wb", blocking = TRUE)
from_browser <- fifo(pipe_out, "rb", blocking = FALSE)
for (i in 1:100) if (file.exists(pid_file) && length(readLines(pid_file, warn = FALSE))) break else Sys.sleep(0.05)
pid <- suppressWarnings(as.integer(readLines(pid_file, warn = FALSE)[1]))

browser_alive <- function() {
  !is.na(pid) && system2("kill", c("-0", pid), stdout = FALSE, stderr = FALSE) == 0
}
browser_failed <- function(what) {
  log <- if (file.exists(browser_log)) readLines(browser_log, warn = FALSE) else character()
  fail(what, "\nChromium (", chromium, ") said:\n", paste(utils::tail(log, 20), collapse = "\n"))
}

next_id <- 0L
inbox <- raw()
events <- list()

send <- function(method, params = NULL, session = NULL) {
  next_id <<- next_id + 1L
  msg <- list(id = next_id, method = method,
              params = if (is.null(params)) structure(list(), names = character()) else params)
  if (!is.null(session)) msg$sessionId <- session
  json <- jsonlite::toJSON(msg, auto_unbox = TRUE, null = "null", digits = NA)
  sent <- tryCatch({
    writeBin(c(charToRaw(enc2utf8(as.character(json))), as.raw(0)), to_browser)
    flush(to_browser)
  }, error = function(e) FALSE)
  if (isFALSE(sent)) browser_failed(sprintf("Chromium stopped reading (at %s).", method))
  next_id
}

# The next message from the browser, or NULL after `timeout` seconds. Messages
# end in a NUL byte. A non-blocking read of an empty pipe is an error in R.
receive <- function(timeout) {
  deadline <- Sys.time() + timeout
  repeat {
    end <- match(as.raw(0), inbox)
    if (!is.na(end)) {
      msg <- rawToChar(inbox[seq_len(end - 1L)])
      inbox <<- inbox[-seq_len(end)]
      Encoding(msg) <- "UTF-8"
      return(jsonlite::fromJSON(msg, simplifyVector = FALSE))
    }
    chunk <- tryCatch(readBin(from_browser, "raw", 1048576L), error = function(e) raw())
    if (length(chunk)) {
      inbox <<- c(inbox, chunk)
    } else {
      if (Sys.time() > deadline) return(NULL)
      if (!browser_alive()) browser_failed("Chromium stopped while the pages were being checked.")
      Sys.sleep(0.005)
    }
  }
}

# Sends a command and waits for its answer; events that arrive meanwhile are
# kept in `events`.
cdp <- function(method, params = NULL, session = NULL, timeout = page_timeout) {
  id <- send(method, params, session)
  deadline <- Sys.time() + timeout
  repeat {
    left <- as.numeric(deadline - Sys.time(), units = "secs")
    msg <- if (left > 0) receive(left) else NULL
    if (is.null(msg)) browser_failed(sprintf("Chromium did not answer %s within %d s.", method, timeout))
    if (!is.null(msg$id) && msg$id == id) {
      if (!is.null(msg$error)) fail(method, " failed: ", msg$error$message)
      return(msg$result)
    }
    if (!is.null(msg$method)) events[[length(events) + 1L]] <<- msg
  }
}

# Waits for an event of this session.
wait_for <- function(method, session, timeout = page_timeout) {
  seen <- function(e) identical(e$method, method) && identical(e$sessionId, session)
  if (any(vapply(events, seen, logical(1)))) return(invisible(TRUE))
  deadline <- Sys.time() + timeout
  repeat {
    left <- as.numeric(deadline - Sys.time(), units = "secs")
    msg <- if (left > 0) receive(left) else NULL
    if (is.null(msg)) return(invisible(FALSE))
    if (!is.null(msg$method)) {
      events[[length(events) + 1L]] <<- msg
      if (seen(msg)) return(invisible(TRUE))
    }
  }
}

close_browser <- function() {
  shutdown <<- function() NULL
  try(send("Browser.close"), silent = TRUE)
  for (i in 1:50) if (browser_alive()) Sys.sleep(0.1) else break
  if (browser_alive()) tools::pskill(pid)
  try(close(to_browser), silent = TRUE)
  try(close(from_browser), silent = TRUE)
  unlink(work, recursive = TRUE)
}

shutdown <- close_browser
# The first answer shows the browser is up: a Chromium that cannot start
# (no sandbox rights, a missing library) fails here, with its own message.
version <- cdp("Browser.getVersion", timeout = 60)$product

target <- cdp("Target.createTarget", list(url = "about:blank"))$targetId
session <- cdp("Target.attachToTarget", list(targetId = target, flatten = TRUE))$sessionId
for (domain in c("Page.enable", "Runtime.enable", "Network.enable")) invisible(cdp(domain, session = session))
invisible(cdp("Emulation.setDeviceMetricsOverride",
     list(width = 1280, height = 900, deviceScaleFactor = 1, mobile = FALSE), session = session))
# Stand-ins for what pkgdown's template loads from CDNs (headroom.js,
# bootstrap-toc, clipboard.js, mark.js, fuse.js, autocomplete.js), defined
# before any script of the page runs: each does nothing but what the site's
# own script relies on. The jQuery plugins are added as soon as the page's
# own jQuery (which the site ships) is defined.
stand_ins <- "
(() => {
  const self = function () { return this; };
  // bootstrap-toc fills the page's table of contents with a link to each
  // heading; Bootstrap's scrollspy, which pkgdown's script starts next, expects
  // them there.
  window.Toc = { init(opts) {
    const nav = opts.$nav[0];
    if (!nav) return;
    const list = document.createElement('ul');
    list.className = 'nav navbar-nav';
    opts.$scope.each(function () {
      if (!this.id) this.id = this.textContent.trim().toLowerCase().replace(/[^a-z0-9]+/g, '-');
      const item = document.createElement('li'), link = document.createElement('a');
      link.className = 'nav-link';
      link.href = '#' + this.id;
      link.textContent = this.textContent;
      item.appendChild(link);
      list.appendChild(item);
    });
    nav.appendChild(list);
  } };
  window.ClipboardJS = function () { return { on: self }; };
  window.ClipboardJS.isSupported = () => false;
  window.Mark = function () { return { mark: self, unmark: self }; };
  window.Fuse = function () { return { search: () => [] }; };
  let jq;
  Object.defineProperty(window, 'jQuery', {
    configurable: true,
    get() { return jq; },
    set(value) {
      jq = value;
      if (value && value.fn) {
        value.fn.headroom = value.fn.headroom || self;
        value.fn.autocomplete = value.fn.autocomplete || self;
      }
    }
  });
})();"
invisible(cdp("Page.addScriptToEvaluateOnNewDocument", list(source = stand_ins), session = session))

# What the page shows once loaded: its links and anchors, whether each image
# decoded, and the marks pkgdown leaves in the output of the examples.
probe <- "
(async () => {
  const images = Array.from(document.images);
  for (const img of images) if (img.loading === 'lazy') img.loading = 'eager';
  // decode() fails for a file that is there but is no image, or is cut short,
  // even where the header alone gave the image its size.
  const decoded = await Promise.all(images.map(img => img.decode().then(() => true, () => false)));
  return JSON.stringify({
    title: document.title,
    links: Array.from(document.querySelectorAll('a[href]'), a => a.href),
    anchors: Array.from(document.querySelectorAll('[id], a[name]'), e => e.id || e.getAttribute('name')),
    images: images.map((img, i) => ({
      src: img.getAttribute('src'), url: img.currentSrc || img.src,
      ok: decoded[i] && img.complete && img.naturalWidth > 0 && img.naturalHeight > 0 })),
    example_errors: Array.from(document.querySelectorAll('span.r-err'), e => e.textContent.trim()),
    example_warnings: document.querySelectorAll('span.r-wrn').length,
    examples: document.getElementById('ref-examples') !== null
  });
})()"

# ---- loading every page ---------------------------------------------------------

file_url <- function(path) {
  parts <- strsplit(path, "/", fixed = TRUE)[[1]]
  paste0("file://", paste(vapply(parts, utils::URLencode, character(1), reserved = TRUE), collapse = "/"))
}
url_path <- function(url) utils::URLdecode(sub("^file://", "", sub("[?#].*$", "", url)))

site_prefix <- paste0(normalizePath(site), "/")
# A browser shows the part of a PNG or JPEG that is there, so a file cut
# short (a plot whose device was not closed, a copy that stopped) passes its
# checks; such a file lacks the image format's last bytes.
cut_short <- function(path) {
  ext <- tolower(tools::file_ext(path))
  if (!ext %in% c("png", "jpg", "jpeg") || !file.exists(path)) return(FALSE)
  size <- file.size(path)
  con <- file(path, "rb")
  on.exit(close(con))
  if (size > 12) seek(con, size - 12)
  tail <- readBin(con, "raw", 12)
  if (ext == "png") {
    !identical(tail, as.raw(c(0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82)))
  } else {
    !identical(utils::tail(tail, 2), as.raw(c(0xff, 0xd9)))
  }
}

pages <- sort(list.files(site, pattern = "\\.html$", recursive = TRUE))
problems <- character()
problem <- function(page, ...) problems <<- c(problems, paste0(page, ": ", ...))
results <- list()
taken <- list()
external_failed <- character()

for (page in pages) {
  events <- list()
  path <- file.path(site, page)
  nav <- cdp("Page.navigate", list(url = file_url(path)), session = session)
  if (!is.null(nav$errorText)) {
    problem(page, "did not load (", nav$errorText, ")")
    next
  }
  if (!wait_for("Page.loadEventFired", session)) {
    problem(page, "did not finish loading within ", page_timeout, " s")
    next
  }
  got <- cdp("Runtime.evaluate", list(expression = probe, awaitPromise = TRUE, returnByValue = TRUE),
              session = session)
  if (!is.null(got$exceptionDetails)) {
    problem(page, "could not be inspected: ", got$exceptionDetails$text)
    next
  }
  info <- jsonlite::fromJSON(got$result$value, simplifyVector = FALSE)

  # The events of this page: which requests went out, which failed, and
  # what the page's scripts threw or logged as an error.
  requested <- list()
  for (e in events) {
    if (!identical(e$sessionId, session)) next
    p <- e$params
    switch(e$method,
      Network.requestWillBeSent = {
        url <- p[["request"]][["url"]]
        requested[[p[["requestId"]]]] <- url
        # A file from the machine that built the site is not there for a reader.
        if (grepl("^file:", url) && !startsWith(url_path(url), site_prefix)) {
          problem(page, "loads a file from outside the site: ", url)
        }
      },
      Network.loadingFailed = {
        url <- requested[[p[["requestId"]]]] %||% "(unknown)"
        if (grepl("^https?:", url)) {
          external_failed <- c(external_failed, url)
        } else if (!isTRUE(p[["canceled"]])) {
          problem(page, "could not load ", url, " (", p[["errorText"]], ")")
        }
      },
      Runtime.exceptionThrown = {
        d <- p[["exceptionDetails"]]
        what <- d[["exception"]][["description"]] %||% d[["text"]]
        problem(page, "JavaScript error: ", sub("\n.*", "", what),
                if (!is.null(d[["url"]])) sprintf(" (%s:%s)", basename(d[["url"]]), d[["lineNumber"]] + 1L))
      },
      Runtime.consoleAPICalled = if (identical(p[["type"]], "error")) {
        text <- vapply(p[["args"]], function(a) as.character(a[["value"]] %||% a[["description"]] %||% ""), character(1))
        problem(page, "console error: ", paste(text, collapse = " "))
      },
      NULL)
  }

  for (err in info$example_errors) problem(page, "an example failed: ", err)
  for (i in seq_along(info$images)) {
    img <- info$images[[i]]
    if (!isTRUE(img$ok)) {
      problem(page, "image does not load: ", img$src %||% "(no src)")
    } else if (grepl("^file:", img$url) && cut_short(url_path(img$url))) {
      problem(page, "image file is cut short: ", img$src)
      info$images[[i]]$ok <- FALSE
    }
  }
  results[[page]] <- info

  if (page %in% screenshots) {
    shot <- cdp("Page.captureScreenshot", list(format = "png"), session = session)$data
    name <- names(screenshots)[match(page, screenshots)]
    out <- file.path(artifacts, paste0(name, ".png"))
    writeBin(jsonlite::base64_dec(shot), out)
    taken[[name]] <- out
  }
}
for (name in setdiff(names(screenshots), names(taken))) {
  problem(screenshots[[name]], "was not loaded, so there is no screenshot of it")
}

# ---- links -----------------------------------------------------------------------

anchors <- lapply(results, function(info) unlist(info$anchors))
names(anchors) <- normalizePath(file.path(site, names(results)))
n_internal <- 0L
n_fragments <- 0L
external <- character()
for (page in names(results)) {
  for (url in unique(unlist(results[[page]]$links))) {
    if (grepl("^https?:", url)) {
      external <- c(external, url)
      next
    }
    if (!grepl("^file:", url)) next  # mailto: and the like
    n_internal <- n_internal + 1L
    target <- url_path(url)
    if (!startsWith(paste0(target, "/"), site_prefix)) {
      problem(page, "links outside the site: ", target)
      next
    }
    if (dir.exists(target)) target <- file.path(target, "index.html")
    if (!file.exists(target)) {
      problem(page, "broken link to ", sub(site_prefix, "", target, fixed = TRUE))
      next
    }
    fragment <- if (grepl("#", url)) utils::URLdecode(sub("^[^#]*#", "", url)) else ""
    target <- normalizePath(target)
    if (nzchar(fragment) && !is.null(anchors[[target]])) {
      n_fragments <- n_fragments + 1L
      if (!fragment %in% anchors[[target]]) {
        problem(page, "link to a missing anchor: ", sub(site_prefix, "", target, fixed = TRUE), "#", fragment)
      }
    }
  }
}

# ---- report ----------------------------------------------------------------------

n_images <- sum(vapply(results, function(info) length(info$images), integer(1)))
n_warned <- sum(vapply(results, function(info) as.integer(info$example_warnings), integer(1)))
n_links <- sum(vapply(results, function(info) length(info$links), integer(1)))
shutdown()
cat(sprintf("site test: %s, read from file:// in %s\n", site, version))
cat(sprintf("  pages loaded:      %d of %d\n", length(results), length(pages)))
cat(sprintf("  links:             %d on the pages; %d within the site (distinct per page) checked, %d of them to anchors\n",
            n_links, n_internal, n_fragments))
cat(sprintf("  links elsewhere:   %d distinct, not followed (offline)\n", length(unique(external))))
n_bad_images <- sum(vapply(results, function(info) sum(!vapply(info$images, function(img) isTRUE(img$ok), logical(1))), integer(1)))
cat(sprintf("  images:            %d, of which %d did not load or decode\n", n_images, n_bad_images))
cat(sprintf("  examples:          run on %d reference pages; %d errors, %d warnings (allowed) shown\n",
            sum(vapply(results, function(info) isTRUE(info$examples), logical(1))),
            sum(lengths(lapply(results, function(info) info$example_errors))), n_warned))
cat(sprintf("  files from CDNs:   %d, not fetched (offline; their scripts stood in for) from %s\n", length(unique(external_failed)),
            paste(unique(sub("^https?://([^/]+).*", "\\1", external_failed)), collapse = ", ")))
for (name in names(taken)) cat(sprintf("  screenshot of %s: %s\n", screenshots[[name]], taken[[name]]))
if (length(problems)) {
  cat(sprintf("\n%d problems:\n", length(problems)))
  cat(paste0("  ", problems, "\n"), sep = "")
  quit(status = 1, save = "no")
}
cat("site test: no problems found\n")
