#!/usr/bin/env bash
# Builds the tarball and runs R CMD check --as-cran on it in a scratch folder;
# fails on any ERROR or WARNING, and on a NOTE other than the ones no change
# to the package can remove: a first submission, and the installed size,
# which is the debugging symbols that R's default -g puts in the library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
R CMD build --no-manual "$root" >build.log 2>&1 || { cat build.log; exit 1; }
# Suggested packages (tibble, dplyr, ...) are optional: tests that need one
# skip without it, so the check must not insist on them.
export _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_SYSTEM_CLOCK_=false _R_CHECK_FORCE_SUGGESTS_=false
# When a suggested package is missing here, --as-cran asks CRAN's package
# database online whether it was orphaned, and stops the check when the
# repository does not serve that database. Like the incoming checks, that is
# a question for CRAN's machines: an empty database stands in for it.
mkdir -p cran-web/web/packages
Rscript -e 'saveRDS(data.frame(Package = character(), Maintainer = character()), "cran-web/web/packages/packages.rds")'
export R_CRAN_WEB="file://$work/cran-web"
# With a vignette built, --as-cran wants qpdf to look for PDFs it could
# shrink, and warns when qpdf is missing. The package ships no PDFs, so where
# qpdf is not installed a command that does nothing stands in for it.
command -v qpdf >/dev/null 2>&1 || export R_QPDF=true
status=0
R CMD check --as-cran --no-manual chronoset_*.tar.gz >check.log 2>&1 || status=$?
# --as-cran prints the time a step took before its verdict when it took 10 s
# or more ("... [12s/30s] NOTE"), so whether a finding shows that way depends
# on how busy the machine is: every pattern below allows for it.
verdict='^\* checking .* \.\.\. (\[[^]]*\] )?'
grep -E "$verdict(NOTE|WARNING|ERROR)|^Status" -A6 check.log || true
tail -1 check.log
if [ $status -ne 0 ] || grep -qE '^Status: .*(ERROR|WARNING)' check.log; then
  # A failing test reports below its "checking tests" line, not on it.
  [ $status -ne 0 ] && tail -n 40 check.log
  exit 1
fi
# A suggested package this machine lacks (ivs needs newer vctrs than some
# distributions ship) is noted, not wrong: its tests skip. Any other finding
# under package dependencies still counts.
deps_note=$(sed -E -n '/^\* checking package dependencies \.\.\. (\[[^]]*\] )?NOTE/,/^\* /p' check.log | sed '1d;$d')
if [ -n "$deps_note" ] && ! printf '%s\n' "$deps_note" | grep -vqE "^$|^Packages? suggested but not available for checking:|^  *[‘'][A-Za-z0-9.]+[’'],?"; then
  allowed='CRAN incoming feasibility|installed package size|package dependencies'
else
  allowed='CRAN incoming feasibility|installed package size'
fi
notes=$(grep -E "${verdict}NOTE" check.log || true)
unexpected=$(printf '%s\n' "$notes" | grep -vE "^$|$allowed" || true)
if [ -n "$unexpected" ]; then echo "Unexpected NOTE: $unexpected"; exit 1; fi
# The summary line counts the notes; a note this script did not find above
# (a verdict printed in a form it does not know) must not pass unseen.
counted=$(sed -n -E 's/^Status: .*\b([0-9]+) NOTEs?.*/\1/p' check.log)
found=$(printf '%s\n' "$notes" | grep -c . || true)
if [ "${counted:-0}" != "$found" ]; then
  echo "R CMD check counts ${counted:-0} NOTEs, but $found were found in its log: see check.log"; exit 1
fi
