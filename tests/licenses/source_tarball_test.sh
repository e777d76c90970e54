#!/usr/bin/env bash
# The source offer's tarball holds the committed source and builds: written by
# tools/source_offer.sh into a temporary folder (or the one given, as the
# packaging step wrote it beside the installer), its files are those of the
# commit at HEAD, and a small target (the calculation library) configures and
# builds from it without Qt. Status 77 (skipped) outside a git checkout.
#   source_tarball_test.sh SOURCE_DIR VERSION [TARBALL]
set -euo pipefail
src=$1 version=$2 given=${3:-}
git=true
git -C "$src" rev-parse --verify -q HEAD > /dev/null 2>&1 || git=false
if ! $git && [[ -z "$given" ]]; then
  echo "source_tarball_test.sh: $src is not a git checkout: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [[ -n "$given" ]]; then
  tarball=$given
else
  "$src/tools/source_offer.sh" --tarball-only "$tmp" "$version" 2> "$tmp/warnings"
  tarball="$tmp/bentcalc-$version-src.tar.xz"
fi
if $git; then
  diff <(tar -tJf "$tarball" | grep -v '/$' | sed "s|^bentcalc-$version/||" | sort) \
    <(git -C "$src" ls-tree -r --name-only HEAD | sort) ||
    { echo "source_tarball_test.sh: the tarball's files are not HEAD's"; exit 1; }
fi
tar -xJf "$tarball" -C "$tmp"
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$tmp/bentcalc-$version" -B "$tmp/build" -DBENTCALC_NO_QT=ON "${launcher[@]}" \
  > "$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; exit 1; }
cmake --build "$tmp/build" --target bentcalc_calc -j2 > "$tmp/build.log" 2>&1 ||
  { tail -30 "$tmp/build.log"; exit 1; }
[[ -f "$tmp/build/calc/libbentcalc_calc.a" ]] || { echo "no libbentcalc_calc.a built"; exit 1; }
echo "source_tarball_test.sh: $(basename "$tarball") ($(du -h "$tarball" | cut -f1)) holds HEAD's $(tar -tJf "$tarball" | grep -vc '/$') files and builds bentcalc_calc"
