#!/usr/bin/env bash
# Refreshes the README's pictures of the window (docs/) from the screenshots the window tests
# take: before a crawl and during one, on the demo site. Run after a build.
# Usage: bash scripts/refresh-screenshots.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD:-$root/build}
shots=$build/screenshots/app

rm -f "$shots/formain-before-crawl.png" "$shots/formain-during-crawl.png"
# A neutral home and temporary folder: the pictures show the save folder.
(cd "$build" && HOME=/home/user TMPDIR=/tmp \
  ctest --output-on-failure -R '^ForMainTest\.(AfterLoad|AWholeCategoryThroughTheWindow)$')
mkdir -p "$root/docs"
cp "$shots/formain-before-crawl.png" "$root/docs/window-before-crawl.png"
cp "$shots/formain-during-crawl.png" "$root/docs/window-during-crawl.png"
echo "refresh-screenshots: docs/window-before-crawl.png and docs/window-during-crawl.png updated"
