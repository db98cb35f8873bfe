#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the demo run need.
# Idempotent: when everything is present it does nothing; otherwise it refreshes the package
# lists once and installs what is missing. Nothing is downloaded from anywhere else.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6svg6 qt6-translations-l10n
  libcurl4-openssl-dev libgumbo-dev libcpp-httplib-dev libssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev zlib1g-dev
  fonts-wqy-microhei
  curl wget wget2 ca-certificates openssl
  xvfb xdotool x11-apps imagemagick
  time
  clang libclang-rt-14-dev  # the fuzz targets: clang with its libFuzzer runtime
  dpkg-dev file  # the package: dpkg-shlibdeps reads its dependencies
  desktop-file-utils appstream man-db groff-base bash-completion  # checks of the installed extras
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
