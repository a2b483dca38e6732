#!/usr/bin/env bash
# The packages the benchmarks compare against; the package itself needs none.
set -euo pipefail
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  r-cran-bench r-bioc-iranges r-bioc-xvector r-cran-lubridate r-cran-intervals r-cran-data.table >/dev/null
# Not packaged by Debian: built from CRAN with R's own installer.
Rscript -e 'if (!requireNamespace("ivs", quietly = TRUE)) install.packages("ivs")' >/dev/null
