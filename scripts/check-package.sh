#!/usr/bin/env bash
# Checks a built package without installing it: its file list, that the demo site, the tests
# and the benchmarks stayed out, its dependencies, and that its tarvo-batch, extracted into a
# temporary root, downloads a category of the demo site.
# Usage: bash scripts/check-package.sh PACKAGE.deb DEMO_SITE_PROGRAM
set -euo pipefail
deb=$1
site=$2
status=0
fail() { echo "check-package: FAIL: $*" >&2; status=1; }

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
expected=(
  /usr/bin/tarvo
  /usr/bin/tarvo-batch
  /usr/share/applications/org.tarvo.Tarvo.desktop
  /usr/share/metainfo/org.tarvo.Tarvo.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/tarvo.svg
  /usr/share/man/man1/tarvo.1.gz
  /usr/share/man/man1/tarvo-batch.1.gz
  /usr/share/bash-completion/completions/tarvo-batch
)
for size in 16 32 48 64 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tarvo.png")
done
for path in "${expected[@]}"; do
  grep -qx -- "$path" <<<"$contents" || fail "$path is missing"
done
files=$(grep -v '/$' <<<"$contents")
extra=$(grep -vxF -f <(printf '%s\n' "${expected[@]}") <<<"$files" || true)
[ -z "$extra" ] || fail "files that do not belong in the package: $(tr '\n' ' ' <<<"$extra")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6widgets6 libcurl4 qt6-qpa-plugins fonts-wqy-microhei; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

scratch=$(mktemp -d)
site_pid=""
cleanup() {
  [ -z "$site_pid" ] || { kill "$site_pid" 2>/dev/null || true; wait "$site_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$scratch/root"

for program in tarvo tarvo-batch; do
  missing=$(ldd "$scratch/root/usr/bin/$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program lacks libraries: $missing"
done
version=$("$scratch/root/usr/bin/tarvo-batch" --version) || fail "tarvo-batch --version failed"
grep -q '^tarvo-batch [0-9]' <<<"$version" || fail "tarvo-batch --version printed '$version'"

# The packaged window starts and keeps running (offscreen, in a home of its own).
mkdir -m 700 "$scratch/home" "$scratch/runtime"
window=0
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/home/.config" \
  XDG_DATA_HOME="$scratch/home/.local/share" QT_QPA_PLATFORM=offscreen \
  timeout 3 "$scratch/root/usr/bin/tarvo" --site http://127.0.0.1:1 >"$scratch/window.log" 2>&1 || window=$?
[ "$window" -eq 124 ] || { cat "$scratch/window.log" >&2; fail "the packaged tarvo ended with $window instead of running"; }

# The packaged pages, as man reads them installed.
for page in tarvo tarvo-batch; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
    fail "man -l $page.1.gz"
  [ -z "$warnings" ] || fail "man -l $page.1.gz: $warnings"
done

"$site" --port 0 >"$scratch/site.log" 2>&1 &
site_pid=$!
address=""
for _ in $(seq 100); do
  address=$(sed -n 's/^listening on //p' "$scratch/site.log")
  [ -n "$address" ] && break
  sleep 0.1
done
[ -n "$address" ] || { cat "$scratch/site.log" >&2; fail "the demo site did not start"; exit 1; }

run=0
timeout 300 "$scratch/root/usr/bin/tarvo-batch" --category VB --save "$scratch/download" --site "$address" \
  >"$scratch/batch.log" 2>&1 || run=$?
packages=$(find "$scratch/download" -name '*.rar' | wc -l)
if [ "$run" -ne 0 ] || [ "$packages" -eq 0 ]; then
  tail -n 20 "$scratch/batch.log" >&2
  fail "the packaged tarvo-batch ended with $run and saved $packages packages"
fi

[ "$status" -ne 0 ] || echo "check-package: $(basename "$deb") is sound ($(wc -l <<<"$files") files; packaged tarvo-batch saved $packages packages)"
exit $status
