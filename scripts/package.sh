#!/usr/bin/env bash
# Sets up what is missing, builds in Release and makes the Debian package
# build/corvan_1.0_amd64.deb, which `apt-get install ./build/corvan_1.0_amd64.deb`
# installs with everything it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
(cd build && cpack -G DEB -B "$PWD" >/dev/null)
ls build/corvan_*.deb
