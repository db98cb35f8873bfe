#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; builds the Debian package and
# checks it (scripts/package.sh, scripts/check-package.sh); then builds the core and its
# tests (net, web, crawl, batch, demo site) again with AddressSanitizer and UBSan and runs them,
# failing on any report; then runs the fuzz targets for a bounded time (scripts/fuzz.sh).
# Usage: bash scripts/test.sh   (as root, or with sudo available, on Debian 12)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD:-$root/build}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
(cd "$build" && ctest --output-on-failure --no-tests=error -j 2 "$@")

# The Debian package from the build above, checked without installing it.
bash "$root/scripts/package.sh"
bash "$root/scripts/check-package.sh" "$(ls "$build"/tarvo_*.deb)" "$build/tools/demo-site/tarvo-demo-site"

# The core again with AddressSanitizer and UBSan: any report ends the test that made it, and so
# fails the run.
asan=${TARVO_ASAN_BUILD:-$root/build-asan}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_BUILD_GUI=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$asan" -j "$(nproc)"
(cd "$asan" && \
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure --no-tests=error -j 2 "$@")

bash "$root/scripts/fuzz.sh"
