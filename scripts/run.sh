#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) into build/dist/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIPMILL_TESTS=OFF -DCLIPMILL_BENCH=OFF
cmake --build build --target clipmill clipmill-batch
exec build/dist/clipmill "$@"
