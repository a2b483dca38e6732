#!/usr/bin/env bash
# Installs what chronoset needs to build and test: Debian's binary R packages
# where the machine has apt and we are root, CRAN source builds otherwise.
# The PostgreSQL tests want a server (Debian's postgresql) and the RPostgres
# driver, which CRAN builds against libpq-dev; Debian has no RPostgres, and
# its DBI is older than RPostgres asks for, so both come from CRAN.
# pkgdown and chromium build the documentation site and check it in a
# browser (tools/site.sh, tools/site-test.R); elsewhere they are left to the
# developer, as they are only needed for the site.
# (TZ is set for the check below: loading lubridate without one asks
# timedatectl, which warns on machines without systemd.)
set -euo pipefail
debs="r-cran-rcpp r-cran-tzdb r-cran-rlang r-cran-vctrs r-cran-testthat r-cran-lubridate r-cran-bench r-cran-pillar r-cran-tibble r-cran-dplyr r-cran-timechange r-cran-knitr r-cran-rmarkdown r-cran-ggplot2 r-cran-data.table r-cran-clock r-cran-bit64 r-cran-blob r-cran-hms r-cran-plogr r-cran-withr r-cran-timedate r-bioc-iranges pandoc qpdf postgresql libpq-dev r-cran-pkgdown chromium"
pkgs="c('Rcpp', 'tzdb', 'rlang', 'vctrs', 'testthat', 'lubridate', 'bench', 'timechange', 'knitr', 'rmarkdown', 'ggplot2', 'data.table', 'clock', 'withr', 'timeDate', 'DBI', 'RPostgres')"
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  missing=""
  for d in $debs; do dpkg -s "$d" >/dev/null 2>&1 || missing="$missing $d"; done
  if [ -n "$missing" ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
fi
TZ="${TZ:-UTC}" Rscript -e "p <- $pkgs; p <- p[!vapply(p, requireNamespace, logical(1), quietly = TRUE)];
  if (requireNamespace('DBI', quietly = TRUE) && packageVersion('DBI') < '1.2.0') p <- union('DBI', p);
  if (length(p)) install.packages(p)" >/dev/null
