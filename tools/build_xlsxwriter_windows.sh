#!/usr/bin/env bash
# Builds libxlsxwriter (the workbooks the command line writes; BSD licence,
# its own minizip inside) as a static library for 64-bit Windows with
# Debian's MinGW-w64 and zlib for MinGW (libz-mingw-w64-dev), from Debian's
# source package of the same version as the build machine's
# libxlsxwriter-dev. It takes seconds; the result goes into a cache folder
# named after the version and this script's options and is reused when it is
# there, the licence beside it (share/doc/libxlsxwriter/License.txt). The
# last line of output is the prefix, for -DCMAKE_PREFIX_PATH.
#   tools/build_xlsxwriter_windows.sh            # build (or find) the cache
#   tools/build_xlsxwriter_windows.sh --print    # print the prefix it would use
#   tools/build_xlsxwriter_windows.sh --check    # the prefix if it is built, else status 1
#   tools/build_xlsxwriter_windows.sh --source DIR   # its Debian source files into DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/debian_source.sh"

debVersion=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
version=${debVersion%%-*}
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TESTS=OFF
  -DBUILD_EXAMPLES=OFF
  -DUSE_SYSTEM_MINIZIP=OFF
  -DCMAKE_INSTALL_LIBDIR=lib
)
hash=$( (echo "$debVersion"; printf '%s\n' "${options[@]}";
  cat "$root/cmake/mingw-w64-x86_64.cmake") | sha256sum | cut -c1-12)
cache="${BENTCALC_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bentcalc}"
prefix="$cache/xlsxwriter-windows-$version-$hash"

case "${1:-}" in
  --print) echo "$prefix"; exit 0 ;;
  --check) [[ -f "$prefix/.complete" ]] && { echo "$prefix"; exit 0; }; exit 1 ;;
  --source)
    # The files the build below fetches, for the source offer (its minizip and
    # tmpfileplus are MPL-2.0 and zlib licensed); kept for the next time.
    debian_source_offer libxlsxwriter "$debVersion" "$cache/source-libxlsxwriter-$debVersion" \
      "${2:?--source DIR}" --upstream-only
    exit 0 ;;
esac
if [[ ! -f "$prefix/.complete" ]]; then
  work="$cache/work-xlsxwriter-$version-$hash"
  rm -rf "$work"
  mkdir -p "$work"
  debian_source libxlsxwriter "$debVersion" "$work" "$work/libxlsxwriter-$version" --upstream-only
  cmake -S "$work/libxlsxwriter-$version" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" > "$work/configure.log" 2>&1
  cmake --build "$work/build" -j"$(nproc)" > "$work/build.log" 2>&1
  rm -rf "$prefix"
  cmake --install "$work/build" > /dev/null
  mkdir -p "$prefix/share/doc/libxlsxwriter"
  cp "$work/libxlsxwriter-$version/License.txt" "$prefix/share/doc/libxlsxwriter/"
  echo "libxlsxwriter $debVersion for Windows" > "$prefix/.complete"
  rm -rf "$work"
fi
echo "$prefix"
