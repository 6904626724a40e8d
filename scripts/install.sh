#!/usr/bin/env bash
# Builds the program (Release) and installs it for the current user under
# PREFIX (default ~/.local): the program folder in PREFIX/lib/clipmill,
# launchers in PREFIX/bin, the menu entry, the list files' type, the icons and
# the manual pages. It needs no root: when a Debian package that building or
# running needs is missing, it prints the apt line that adds it and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="${1:-$HOME/.local}"
scripts/deps.sh --build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIPMILL_TESTS=OFF -DCLIPMILL_BENCH=OFF
cmake --build build --target clipmill clipmill-batch
cmake --install build --prefix "$prefix"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "Note: $prefix/bin is not on your PATH; the menu entry and the file manager find the program without it." ;;
esac
