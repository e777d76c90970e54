#!/usr/bin/env bash
# Cross-builds the test programs for 64-bit Windows with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake) into build-mingw and runs them under Wine;
# with Qt for Windows in the cache of tools/build_qt_windows.sh also the
# window's tests, the driven window and the installer. Extra arguments go to
# the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-mingw"
jobs=$(nproc)

# The window and its tests, the driven window and the installer need Qt for
# Windows, which tools/build_qt_windows.sh builds once into a cache (too long
# for this run to build it).
# With Qt, libqrencode for Windows too (built in seconds, from Debian's source)
# for the inspection sheet; without it the sheet's tests say they are skipped.
window=(-DBENTCALC_WINDOW=OFF)
if qt=$(tools/build_qt_windows.sh --check); then
  prefixes="$qt"
  mkdir -p "$build"
  if tools/build_qrencode_windows.sh > "$build/qrencode.log" 2>&1; then
    prefixes+=";$(tail -n 1 "$build/qrencode.log")"
  else
    echo "windows_tests.sh: libqrencode for Windows could not be built (see $build/qrencode.log): the Windows build writes no inspection sheet"
  fi
  window=(-DBENTCALC_WINDOW=ON "-DCMAKE_PREFIX_PATH=$prefixes")
else
  qt=""
  echo "windows_tests.sh: the Windows window's tests were skipped: Qt for Windows is not in the cache ($(tools/build_qt_windows.sh --print)); tools/build_qt_windows.sh builds it (about 80 minutes)"
fi
# libxlsxwriter for Windows (seconds, from Debian's source, cached) for the
# workbooks the command line writes; without it .xlsx output says so.
mkdir -p "$build"
xlsxwriter=()
if tools/build_xlsxwriter_windows.sh > "$build/xlsxwriter.log" 2>&1; then
  xlsxwriter=("-DBENTCALC_XLSXWRITER_PREFIX=$(tail -n 1 "$build/xlsxwriter.log")")
else
  echo "windows_tests.sh: libxlsxwriter for Windows could not be built (see $build/xlsxwriter.log): the Windows build writes no workbooks"
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBENTCALC_WERROR=ON "${window[@]}" "${xlsxwriter[@]}" "$@"

# One Wine server for the whole run, in the build's own prefix: the test
# programs start one after another without Wine setting up its session each
# time (when it does so concurrently, a program may wait minutes to exit).
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"
wineserver -p || echo "windows_tests.sh: a Wine server already runs for $WINEPREFIX; using it"
trap 'wineserver -k || true' EXIT
wine cmd /c exit 0 > /dev/null  # sets up a new prefix
# The prefix has no Chinese font of its own: the set-up's one, as a Windows
# machine has its own in its font folder.
cp -u /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

cmake --build "$build" -j"$jobs"
# About one Wine process in a thousand, among many started at once, ends at
# once with no output at all (no test ran); the failed ones are run once more,
# alone, and named. The same tests run on Linux without a second chance.
if ! ctest --test-dir "$build" --output-on-failure -j"$jobs"; then
  echo "windows_tests.sh: running the failed tests once more, one at a time:"
  ctest --test-dir "$build" --rerun-failed --output-on-failure
fi

if [[ -n "$qt" ]]; then
  # The real window driven on a virtual display, then the installer.
  tools/windows_window_drive.sh "$build"
  cmake --build "$build" --target package
  tools/windows_installer_test.sh "$build"
fi
