#!/usr/bin/env bash
# The demo run: installs what is missing, builds, starts the bundled demo web site on a free port,
# downloads one of its categories with tarvo-batch into build/demo-download/ and says where the
# files are. The default category, PHP, holds flawed resources on purpose, so the run shows failure
# lines beside the successful downloads; VB is a category without flaws. When a display is
# available (DISPLAY or WAYLAND_DISPLAY), it opens the program's window on the demo site instead.
# Usage: bash scripts/demo.sh [CATEGORY]   (as root, or with sudo available, on Debian 12)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD:-$root/build}
category=${1:-PHP}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvo-demo-site
if ! cmake --build "$build" -j "$(nproc)" --target tarvo-batch; then
  echo "demo: the batch program tarvo-batch could not be built" >&2
  exit 1
fi
site=$(find "$build" -type f -name tarvo-demo-site -perm -u+x | head -n 1)
batch=$(find "$build" -type f -name tarvo-batch -perm -u+x | head -n 1)

out="$build/demo-download/"
log="$build/demo-site.log"
rm -rf "$out"
"$site" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

address=""
for _ in $(seq 100); do
  address=$(sed -n 's/^listening on //p' "$log")
  [ -n "$address" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "demo: the demo site did not start:" >&2
  cat "$log" >&2
  exit 1
fi

# With a display, the demo opens the program's window on the demo site instead of the batch run.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if cmake --build "$build" -j "$(nproc)" --target tarvo; then
    window=$(find "$build" -type f -name tarvo -perm -u+x | head -n 1)
    echo "demo: demo site at $address; opening the window (pick a category and a save folder, then press 开始下载)"
    "$window" --site "$address"
    exit 0
  fi
  echo "demo: the window program tarvo could not be built; running tarvo-batch instead" >&2
fi

echo "demo: demo site at $address, downloading category $category"

status=0
"$batch" --category "$category" --save "$out" --site "$address" || status=$?

files=$(find "$out" -type f ! -name '.*' 2>/dev/null | wc -l) # the downloads, not the run's own records
echo
echo "demo: $files files are in $out (one folder per sub-category)"
find "$out" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | sort | sed 's/^/  /'
if [ "$status" -ne 0 ]; then
  echo "demo: tarvo-batch ended with status $status"
  [ "$files" -gt 0 ] || exit "$status"
fi
