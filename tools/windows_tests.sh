#!/usr/bin/env bash
# Cross-builds the test programs for 64-bit Windows with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake) into build-mingw and runs them under Wine.
# Extra arguments go to the configure step (for example
# -DCMAKE_PREFIX_PATH=<Qt 6 for Windows>).
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-mingw"
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBENTCALC_WERROR=ON "$@"

# One Wine server for the whole run, in the build's own prefix: the test
# programs start one after another without Wine setting up its session each
# time (when it does so concurrently, a program may wait minutes to exit).
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"
wineserver -p || echo "windows_tests.sh: a Wine server already runs for $WINEPREFIX; using it"
trap 'wineserver -k || true' EXIT
wine cmd /c exit 0 > /dev/null  # sets up a new prefix

cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
