#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time from its
# seed corpus. A crash, a sanitizer report, a time-out or a memory blow-up fails the run; the
# input that caused it is left under the build folder's artifacts/.
# Usage: bash scripts/fuzz.sh   (after scripts/install-deps.sh; TARVO_FUZZ_SECONDS, default 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_FUZZ_BUILD:-$root/build-fuzz}
seconds=${TARVO_FUZZ_SECONDS:-20}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

mkdir -p "$build/artifacts"
for seeds in "$root"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  # New inputs go to a corpus in the build folder; the committed seeds are only read.
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "fuzz: $name for ${seconds}s"
  log="$build/artifacts/$name.log"
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/artifacts/$name-" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz: $name failed; the input is under $build/artifacts/" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" || true
done
