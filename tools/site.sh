#!/usr/bin/env bash
# Builds the documentation site from the working tree into docs/ (or the
# folder given as the first argument): installs the package first, so that
# the reference examples and the articles run against this very source, then
# runs every example and article. `Rscript tools/site-test.R` checks the
# result in a browser, and is what catches an example that errors: pkgdown
# prints an error into the page rather than stopping.
#
# A topic missing from _pkgdown.yml's reference index, or a name there that
# matches no topic, stops the build. No network is needed: pkgdown is told
# it is offline, so it asks no repository about the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dest=${1:-docs}
case "$dest" in /*) ;; *) dest="$root/$dest" ;; esac

# SITE_SKIP_INSTALL=1 rebuilds the pages alone, for work on the docs when the
# installed package is already the working tree.
[ "${SITE_SKIP_INSTALL:-0}" = 1 ] || bash tools/install.sh

# lubridate asks the system for the local zone when none is set, and the
# examples print in it.
export TZ="${TZ:-UTC}"
Rscript -e 'if (!requireNamespace("pkgdown", quietly = TRUE)) stop("pkgdown is needed to build the site (Debian: r-cran-pkgdown).", call. = FALSE)'
SITE_DEST="$dest" Rscript -e '
  dest <- Sys.getenv("SITE_DEST")
  # pkgdown asks CRAN and Bioconductor about the package where it thinks it is
  # online; the site must come out the same without a network.
  options(pkgdown.internet = FALSE)
  # downlit links `{name}` in inline code to the package of that name, looking
  # names it cannot find installed up online in the CRAN database. Here such
  # text is the printed form of an instant (`{time}`), never a package, so
  # the lookup is given an empty database.
  no_packages <- function(...) data.frame(Package = character(), URL = character())
  utils::assignInNamespace("CRAN_urls", no_packages, "downlit")
  utils::assignInNamespace("repo_urls", no_packages, "downlit")
  # pkgdown only warns about some problems with the index; any warning from
  # the check is a broken index here.
  withCallingHandlers(pkgdown::check_pkgdown(),
                      warning = function(w) stop(conditionMessage(w), call. = FALSE))
  unlink(dest, recursive = TRUE)
  # The installed package, not a development load of the sources: it was just
  # installed from them, and this runs what a user would.
  pkgdown::build_site(".", examples = TRUE, run_dont_run = FALSE, devel = FALSE,
                      new_process = FALSE, install = FALSE, preview = FALSE,
                      override = list(destination = dest))
'
# pkgdown 2.0.7 gives every page but the home page the package logo as
# <img src="" class="logo"> when there is none: an image that cannot load.
find "$dest" -name "*.html" -exec sed -i -E "s|<img src=\"\" class=\"logo\" alt=\"\" ?>||" {} +
# Debian's pkgdown points MathJax at /usr/share/javascript on the machine that
# builds the site, where a reader has no such file; this is the copy (with the
# same checksum) that pkgdown itself links to.
find "$dest" -name "*.html" -exec sed -i "s|file:///usr/share/javascript/mathjax/MathJax.js|https://cdnjs.cloudflare.com/ajax/libs/mathjax/2.7.5/MathJax.js|" {} +
# The examples run on a device of pkgdown's that also writes every plot to
# reference/RplotNNN.png, which no page shows: the pages have their own copies.
rm -f "$dest"/reference/Rplot[0-9]*.png
echo "site built in $dest ($(find "$dest" -name '*.html' | wc -l) pages)"
