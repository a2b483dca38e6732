#!/usr/bin/env bash
# Installs the dependencies and then this package from the working tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
R CMD INSTALL --preclean --no-multiarch . >/tmp/chronoset-install.log 2>&1 || {
  cat /tmp/chronoset-install.log; exit 1; }
