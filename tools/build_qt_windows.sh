#!/usr/bin/env bash
# Builds a static release Qt 6 (qtbase only) for 64-bit Windows with Debian's
# MinGW-w64, from Debian's own qt6-base source package of the same version as
# the build machine's Qt (whose moc, rcc and uic serve the cross-build). Only
# what the window and its tests use is built. The result goes into a cache
# folder named after the Qt version and this script's options, and is reused
# when it is there. The last line of output is the Qt prefix, for
# -DCMAKE_PREFIX_PATH.
#   tools/build_qt_windows.sh            # build (or find) the cache
#   tools/build_qt_windows.sh --print    # print the prefix it would use
#   tools/build_qt_windows.sh --check    # the prefix if it is built, else status 1
#   tools/build_qt_windows.sh --source DIR   # its Debian source files into DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/debian_source.sh"

# The host Qt's version, e.g. 6.4.2+dfsg-10: the source package must match it.
debVersion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qtVersion=${debVersion%%+*}
qtVersion=${qtVersion%%-*}

triple=x86_64-w64-mingw32
jobs=${BENTCALC_QT_JOBS:-$(nproc)}

# Everything that decides what is built. Debian's source has no Wintab (tablet
# events) nor IAccessible2 (unused by Qt 6, whose Windows accessibility is UI
# Automation); OpenGL, TLS and Direct2D 1.1 are turned off as configure does
# it, or the build fails late in the Windows plugin.
qtOptions=(
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DINPUT_opengl=no
  -DINPUT_ssl=no
  -DFEATURE_opengl=OFF
  -DFEATURE_openssl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_network=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_png=ON
  -DFEATURE_jpeg=ON
  -DFEATURE_ico=ON
  -DFEATURE_freetype=ON
  -DFEATURE_fontconfig=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_brotli=OFF
  -DFEATURE_glib=OFF
)
hash=$( (echo "$debVersion $triple"; printf '%s\n' "${qtOptions[@]}";
  sed -n '/^# toolchain>>/,/^# <<toolchain/p' "$0") | sha256sum | cut -c1-12)
cache="${BENTCALC_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bentcalc}"
prefix="$cache/qt-windows-$qtVersion-$hash"

case "${1:-}" in
  --print) echo "$prefix"; exit 0 ;;
  --check) [[ -f "$prefix/.complete" ]] && { echo "$prefix"; exit 0; }; exit 1 ;;
  --source)
    # The files the build below fetches, for the source offer; kept for the next time.
    debian_source_offer qt6-base "$debVersion" "$cache/source-qt6-base-$debVersion" "${2:?--source DIR}"
    exit 0 ;;
esac
if [[ -f "$prefix/.complete" ]]; then
  echo "build_qt_windows.sh: Qt $qtVersion for Windows is already built"
  echo "$prefix"
  exit 0
fi

work="$cache/work-$qtVersion-$hash"
mkdir -p "$work"
cd "$work"

srcDir="$work/qt6-base-$qtVersion"
debian_source qt6-base "$debVersion" "$work" "$srcDir"

# toolchain>>
cat > "$work/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
# <<toolchain

# An interrupted build resumes where it stopped: the work folder is named
# after the options, and ninja rebuilds only what is out of date.
start=$(date +%s)
cmake -S "$srcDir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${qtOptions[@]}"
cmake --build "$work/build" -j"$jobs"
# The prefix counts as built only once .complete is written into it.
rm -rf "$prefix"
cmake --install "$work/build"
end=$(date +%s)
echo "built in $(( (end - start) / 60 )) min; $(du -sh "$prefix" | cut -f1) in $prefix" \
  > "$prefix/.complete"
# The source and the objects (some GB) are not needed any more.
cd "$cache"
rm -rf "$work"
cat "$prefix/.complete"
echo "$prefix"
