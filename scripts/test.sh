#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the test
# configuration (ASan + UBSan, warnings as errors) and runs every test
# headless, checks the per-user install and the Debian package; then runs
# each fuzzer briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen

# Formatting is checked before anything is built: an unformatted file fails.
git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLIPMILL_SANITIZE=ON -DCLIPMILL_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"
scripts/check-install.sh build-test
scripts/check-package.sh

if ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIPMILL_FUZZ=ON
  cmake --build build-fuzz -j "$jobs"
  for f in fuzz/fuzz_*.cpp; do
    name=$(basename "$f" .cpp)
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    echo "Fuzzing $name for ${FUZZ_SECONDS:-30} s"
    "build-fuzz/fuzz/$name" -max_total_time="${FUZZ_SECONDS:-30}" -print_final_stats=1 "$corpus" "${seeds[@]}"
  done
fi
