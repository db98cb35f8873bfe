#!/usr/bin/env bash
# Builds the Debian package tarvo_<version>_<arch>.deb: the two programs, the desktop entry,
# the icons, the AppStream metadata, the manual pages and the bash completion. Its
# dependencies are read from the libraries the programs link. Prints the package's path.
# Usage: bash scripts/package.sh   (as root, or with sudo available, on Debian 12)
#        then: sudo apt-get install ./build/tarvo_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD:-$root/build}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvo tarvo-batch
rm -f "$build"/tarvo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tarvo_*.deb
