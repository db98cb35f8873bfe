#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the manual pages as their tools read them:
# any error, warning or hint fails.
# Usage: check_files.sh PACKAGING_DIR
set -euo pipefail
dir=$1
status=0

fail() { echo "FAIL: $*" >&2; status=1; }

for desktop in "$dir"/*.desktop; do
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $desktop"
  [ -z "$out" ] || fail "desktop-file-validate $desktop: $out"
done

for metainfo in "$dir"/*.metainfo.xml; do
  appstreamcli validate --no-net --strict "$metainfo" >/dev/null 2>&1 ||
    { appstreamcli validate --no-net --strict "$metainfo" >&2 || true; fail "appstreamcli validate $metainfo"; }
done

# The pages quote the window's Chinese texts: they are read in a UTF-8 locale.
for page in "$dir"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
    fail "man -l $page exited with $?"
  [ -z "$warnings" ] || fail "man -l $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES ENVIRONMENT; do
    grep -qx "$section" <<<"$text" || fail "$page has no $section section"
  done
done

exit $status
