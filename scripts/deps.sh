#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev git
  qt6-base-dev
  ffmpeg
  fonts-lato fonts-liberation2
  xvfb xauth xdotool imagemagick
  dbus-daemon dbus-x11 at-spi2-core python3-pyatspi desktop-file-utils appstream xdg-user-dirs shared-mime-info
  libpugixml-dev libxcb1-dev
  parallel python3
  dpkg-dev lintian man-db
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
