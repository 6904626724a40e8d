#!/usr/bin/env bash
# scripts/deps.sh            installs the Debian packages the project needs
#                            (building, running, testing, packaging), only
#                            those missing; with apt-get, so as root.
# scripts/deps.sh --build    only checks those that building and running the
#                            programs need, and never installs: when one is
#                            missing it prints the apt line that adds them and
#                            exits 1 (the per-user install, without root).
set -euo pipefail
build=(cmake ninja-build g++ qt6-base-dev ffmpeg)
# The fonts the windows are drawn with; without them the desktop's own stand in.
fonts=(fonts-lato fonts-liberation2)
tools=(
  clang clang-format libclang-rt-14-dev git
  xvfb xauth xdotool imagemagick
  dbus-daemon dbus-x11 at-spi2-core python3-pyatspi desktop-file-utils appstream xdg-user-dirs shared-mime-info
  libpugixml-dev libxcb1-dev
  parallel python3 slurm-wlm munge
  dpkg-dev lintian man-db devscripts binutils librsvg2-bin
)
missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
apt_line() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo "
  echo "${sudo}apt install $*"
}

if [ "${1:-}" = "--build" ]; then
  command -v dpkg-query >/dev/null || { echo "Cannot check the packages without dpkg-query; building anyway."; exit 0; }
  mapfile -t lacking < <(missing "${build[@]}")
  if [ ${#lacking[@]} -gt 0 ]; then
    echo "Building and running Zavo Clipmill needs these Debian packages: ${lacking[*]}" >&2
    echo "Install them, then run this again:" >&2
    echo "  $(apt_line "${lacking[@]}")" >&2
    exit 1
  fi
  mapfile -t lacking < <(missing "${fonts[@]}")
  if [ ${#lacking[@]} -gt 0 ]; then
    echo "Note: the window's fonts are missing; $(apt_line "${lacking[@]}") adds them."
  fi
  exit 0
fi

mapfile -t lacking < <(missing "${build[@]}" "${fonts[@]}" "${tools[@]}")
if [ ${#lacking[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${lacking[*]}" >&2
    echo "  $(apt_line "${lacking[@]}")" >&2
    exit 1
  fi
  echo "Installing: ${lacking[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${lacking[@]}"
fi
