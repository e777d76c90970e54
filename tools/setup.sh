#!/usr/bin/env bash
# Sets up a Debian 12 machine for bentcalc, builds it, and then either starts
# the calculator (run) or runs the whole test suite (test).
#   tools/setup.sh run     install what is missing, build the window and the
#                          command line in Release (build-run/), start the window
#   tools/setup.sh test    install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  run | test) ;;
  *)
    echo "usage: tools/setup.sh run|test" >&2
    exit 64
    ;;
esac

packages=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6test6 libgl-dev qt6-translations-l10n
  fonts-wqy-microhei fonts-dejavu-core locales
  xvfb xauth imagemagick xdotool x11-utils
  poppler-utils python3-ezdxf
  librecad-data pstoedit inkscape python3-lxml python3-numpy python3-cssselect
  libqrencode-dev zbar-tools
  libsqlite3-dev sqlite3 libpq-dev postgresql-15 postgresql-client-15 util-linux
  dpkg-dev file desktop-file-utils appstream lintian
  g++-mingw-w64-x86-64-posix wine wine64
  nsis openbox xclip unzip p7zip-full git xz-utils
  zlib1g-dev libxlsxwriter-dev python3-openpyxl libreoffice-calc-nogui libz-mingw-w64-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests' comma-decimal locale (they compile one themselves, more slowly,
# when the system has none).
if [ "$mode" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "no de_DE.UTF-8 locale made"
fi

jobs=$(nproc)

# run: only what it starts, in a folder of its own, so the window is up in a
# few minutes rather than after the whole tree and its tests.
if [ "$mode" = run ]; then
  cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release
  cmake --build build-run -j"$jobs" --target bentcalc bentcalc-cli
  exec ./build-run/app/bentcalc
fi

# test: warnings are errors; then the Debian package and its checks; then the
# calculation core, the pane sheet, the drawing import, the templates and the
# notice fetch once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# then short fuzz runs of the HTTP response reader, the DXF reader and the
# workbook reader; then
# the Windows build's tests under Wine.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBENTCALC_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
tools/check_package.sh build

sanitized=(common_test xlsx_test xlsx_writer_test calc_test calc_search_test sheet_test inspect_test cli_sheet_test cli_check_test
           book_test cli_book_test
           dxf_test cli_dxf_test drawing_test notice_socket_test notice_reader_test notice_cookie_test notice_client_test
           app_notice_label_test app_sheet_dialog_test)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBENTCALC_SANITIZE=ON -DBENTCALC_WERROR=ON
cmake --build build-asan -j"$jobs" --target "${sanitized[@]}"
# The book's suites need the PostgreSQL cluster that book_postgres starts and stops.
labels=$(IFS='|'; echo "${sanitized[*]}|book_postgres")
LSAN_OPTIONS="suppressions=$PWD/tools/lsan_suppressions.txt" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -L "^(${labels})\$"

tools/fuzz.sh

# The same tests as Windows programs, cross-built with MinGW-w64, under Wine.
tools/windows_tests.sh
echo "All tests passed."
