#!/usr/bin/env bash
# Installs the current CRAN releases of everything chronoset imports or
# suggests, with their whole dependency closure, from source into a library
# outside the clone, so the tests can also run against what a user installs
# today rather than against the distribution's older builds.
#
# The library lives in a per-user cache folder keyed by R's minor version
# (packages built for one R minor do not load in the next). Once an install has
# completed it is reused as it is; set CHRONOSET_REFRESH=1 to bring it up to
# the current releases again. An interrupted install resumes: packages already
# built at the current version are kept.
#
# The repository is R's own default (options("repos")), or CHRONOSET_REPOS if
# set. Prints the library path as its last line of output.
#
#   bash tools/install-current.sh            # build (or reuse) the library
#   R_LIBS="$(bash tools/install-current.sh | tail -n 1)" Rscript tools/test.R
set -euo pipefail
cd "$(dirname "$0")/.."

rminor=$(Rscript -e 'cat(R.version$major, sub("[.].*", "", R.version$minor), sep = ".")')
cache="${CHRONOSET_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/chronoset}"
lib="$cache/current-R-$rminor"
mkdir -p "$lib"

# One build at a time per cache: a second caller waits, then finds it done.
exec 9>"$cache/.lock-R-$rminor"
flock 9

if [ -f "$lib/.complete" ] && [ -z "${CHRONOSET_REFRESH:-}" ]; then
  echo "current-release library is complete (built $(cat "$lib/.complete")), reusing it" >&2
  echo "$lib"
  exit 0
fi

# A build that was stopped leaves its lock folder behind, which would make the
# next install of that package refuse to start.
rm -rf "$lib"/00LOCK-*
rm -f "$lib/.complete"

# fs (through testthat and rmarkdown) links the system's libuv unless told to
# build the copy it ships; the machine need not have libuv's headers.
export USE_BUNDLED_LIBUV=1

# lubridate asks timedatectl for a time zone when none is set, which warns on
# machines without systemd.
TZ="${TZ:-UTC}" LIB="$lib" Rscript - >&2 <<'EOF'
lib <- Sys.getenv("LIB")
repos <- Sys.getenv("CHRONOSET_REPOS")
if (!nzchar(repos)) repos <- getOption("repos")
if (!length(repos) || any(repos == "@CRAN@")) {
  stop("no package repository: R's repos option is unset; set CHRONOSET_REPOS", call. = FALSE)
}
# Warnings are not failures here: the index is fetched in several formats and
# a missing one warns before the next is tried.
ap <- tryCatch(
  suppressWarnings(available.packages(repos = repos, type = "source")),
  error = function(e) NULL
)
if (is.null(ap) || !nrow(ap)) {
  stop("the package repository (", paste(repos, collapse = ", "),
       ") cannot be reached; the current-release lane needs it", call. = FALSE)
}
# What chronoset imports, links to and suggests, and what its tests and
# articles load.
wanted <- c(
  "Rcpp", "tzdb", "rlang", "vctrs", "testthat", "lubridate", "timechange",
  "dplyr", "tibble", "pillar", "tidyr", "ggplot2", "knitr", "rmarkdown",
  "bench", "data.table", "ivs", "clock", "future", "future.apply", "withr", "timeDate",
  "DBI", "RPostgres"
)
deps <- tools::package_dependencies(
  wanted, db = ap, which = c("Depends", "Imports", "LinkingTo"), recursive = TRUE
)
shipped <- rownames(installed.packages(priority = c("base", "recommended")))
closure <- setdiff(unique(c(wanted, unlist(deps))), c("R", shipped))
have <- installed.packages(lib.loc = lib)[, "Version"]
current <- ap[closure, "Version"]
todo <- closure[is.na(have[closure]) | have[closure] != current]
message(length(closure), " packages in the closure, ", length(todo), " to build")
# Put the new library first, so each package builds and loads against the
# releases installed before it rather than the system's older ones.
.libPaths(c(lib, .libPaths()))
Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
if (length(todo)) {
  t0 <- proc.time()[["elapsed"]]
  install.packages(todo, lib = lib, repos = repos, type = "source",
                   dependencies = FALSE, Ncpus = 1L,
                   available = ap)
  message(sprintf("built %d packages in %.0f s", length(todo),
                  proc.time()[["elapsed"]] - t0))
}
have <- installed.packages(lib.loc = lib)[, "Version"]
bad <- closure[is.na(have[closure]) | have[closure] != current]
if (length(bad)) {
  stop("these packages did not install at their current release: ",
       paste(bad, collapse = ", "), call. = FALSE)
}
EOF
date -u +%Y-%m-%dT%H:%M:%SZ > "$lib/.complete"
echo "$lib"
