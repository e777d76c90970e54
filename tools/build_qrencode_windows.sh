#!/usr/bin/env bash
# Builds libqrencode (the inspection sheet's QR code) as a static library for
# 64-bit Windows with Debian's MinGW-w64, from Debian's source package of the
# same version as the build machine's libqrencode-dev. It takes seconds; the
# result goes into a cache folder named after the version and this script's
# options and is reused when it is there. The last line of output is the
# prefix, for -DCMAKE_PREFIX_PATH.
#   tools/build_qrencode_windows.sh            # build (or find) the cache
#   tools/build_qrencode_windows.sh --print    # print the prefix it would use
#   tools/build_qrencode_windows.sh --check    # the prefix if it is built, else status 1
#   tools/build_qrencode_windows.sh --source DIR   # its Debian source files into DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/debian_source.sh"

debVersion=$(dpkg-query -W -f='${Version}' libqrencode-dev)
version=${debVersion%%-*}
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DWITH_TOOLS=NO
  -DWITH_TESTS=NO
  -DWITHOUT_PNG=YES
  -DCMAKE_INSTALL_LIBDIR=lib
)
hash=$( (echo "$debVersion"; printf '%s\n' "${options[@]}";
  cat "$root/cmake/mingw-w64-x86_64.cmake") | sha256sum | cut -c1-12)
cache="${BENTCALC_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bentcalc}"
prefix="$cache/qrencode-windows-$version-$hash"

case "${1:-}" in
  --print) echo "$prefix"; exit 0 ;;
  --check) [[ -f "$prefix/.complete" ]] && { echo "$prefix"; exit 0; }; exit 1 ;;
  --source)
    # The files the build below fetches, for the source offer; kept for the next time.
    debian_source_offer qrencode "$debVersion" "$cache/source-qrencode-$debVersion" \
      "${2:?--source DIR}" --upstream-only
    exit 0 ;;
esac
if [[ ! -f "$prefix/.complete" ]]; then
  work="$cache/work-qrencode-$version-$hash"
  rm -rf "$work"
  mkdir -p "$work"
  # The packaging tarball (debian/) is not always served; the library is
  # built from the upstream tarball alone, checked against the .dsc.
  debian_source qrencode "$debVersion" "$work" "$work/qrencode-$version" --upstream-only
  cmake -S "$work/qrencode-$version" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" > "$work/configure.log" 2>&1
  cmake --build "$work/build" -j"$(nproc)" > "$work/build.log" 2>&1
  rm -rf "$prefix"
  cmake --install "$work/build" > /dev/null
  echo "qrencode $debVersion for Windows" > "$prefix/.complete"
  rm -rf "$work"
fi
echo "$prefix"
