#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it the
# way an administrator would meet it: the desktop entry and AppStream data
# validate, lintian finds no error, the unpacked programs run without a
# display, and the package holds exactly the expected files.
#   tools/check_package.sh [build folder]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
id=cn.bentcalc.Bentcalc

failures=0
fail() {
  echo "check_package: FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect_output <description> <expected stdout> <command...>: status 0 and
# exactly that output.
expect_output() {
  local what=$1 expected=$2 actual status=0
  shift 2
  actual=$("$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ "$actual" != "$expected" ]; then
    fail "$what: status $status, output:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
  else
    echo "ok: $what"
  fi
}

cmake --build "$build" --target package -j"$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/bentcalc_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "check_package: no $deb" >&2; exit 1; }
echo "package: $deb"
dpkg-deb -I "$deb" control

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
dpkg-deb -x "$deb" "$root"

# The control fields the package promises.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *fonts-wqy-microhei* ]] || fail "Depends lacks the Chinese font the PDF templates need: $depends"
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt from the linked libraries: $depends"
[[ $depends == *libqrencode4* ]] || fail "Depends lacks libqrencode (the inspection sheet's QR code): $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = "xdg-utils, qt6-translations-l10n" ] ||
  fail "Recommends is not xdg-utils, qt6-translations-l10n"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"

# The desktop's data, validated as installed.
desktop-file-validate "$root/usr/share/applications/$id.desktop" && echo "ok: desktop-file-validate" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qx 'Name=弯钢计算器' "$root/usr/share/applications/$id.desktop" || fail "the menu name is not 弯钢计算器"

# lintian: errors fail, warnings are shown.
lintian --fail-on error --display-info "$deb" && echo "ok: lintian (no errors)" || fail "lintian reports errors"

# Each icon is drawn at the size of the folder it is installed in.
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "$icon: $(file -b "$icon")"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" | grep -q SVG || fail "the scalable icon is no SVG"
# The default inspection tolerances, installed as the program has them built in.
grep -qx 'shape = 3' "$root/usr/share/bentcalc/default_tolerances.txt" ||
  fail "share/bentcalc/default_tolerances.txt is missing or has no shape tolerance"

# The example furnace files, one per process.
for process in tempered annealed laminated; do
  grep -qx "process = $process" "$root/usr/share/bentcalc/furnaces/$process.txt" ||
    fail "share/bentcalc/furnaces/$process.txt is missing or not of its process"
done

# The unpacked programs, with no display at all.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
# The second line names the components as the build's table has them.
components=$(awk -F'\t' '$1 != "bentcalc" && $2 == "" {printf "%s%s %s", n++ ? ", " : "", $1, $3}' \
  "$build/licenses/components.tsv")
expect_output "bentcalc-cli --version" "bentcalc-cli $version
组件 / components: ${components:-无 / none}" \
  "${nodisplay[@]}" "$root/usr/bin/bentcalc-cli" --version
expect_output "bentcalc-cli calculation" "arc=500.000
chord=494.808
radius=1000.000
height=31.088
degrees=28.648
radians=0.5000
cut=497.500
thickness=10" "${nodisplay[@]}" "$root/usr/bin/bentcalc-cli" --arc 500 --radius 1000 --thickness 10
# The installed command line finds its PDF module in usr/lib/bentcalc.
pdf_status=0
"${nodisplay[@]}" "$root/usr/bin/bentcalc-cli" sheet --arc 1000 --radius 800 --template "$tmp/t.pdf" \
  >"$tmp/pdf.out" 2>&1 || pdf_status=$?
if [ "$pdf_status" -eq 0 ] && head -c 5 "$tmp/t.pdf" | grep -q '%PDF-'; then echo "ok: bentcalc-cli sheet --template t.pdf"; else
  fail "bentcalc-cli sheet --template t.pdf: status $pdf_status: $(cat "$tmp/pdf.out")"
fi
expect_output "bentcalc --version" "bentcalc $version" "${nodisplay[@]}" "$root/usr/bin/bentcalc" --version
help_status=0
"${nodisplay[@]}" "$root/usr/bin/bentcalc" --help >"$tmp/help" 2>&1 || help_status=$?
if [ "$help_status" -eq 0 ] && grep -q -- '--version' "$tmp/help"; then echo "ok: bentcalc --help"; else
  fail "bentcalc --help: status $help_status: $(cat "$tmp/help")"
fi

# Exactly these files, nothing else (directories aside).
expected=$(sort <<LIST
./usr/bin/bentcalc
./usr/bin/bentcalc-cli
./usr/lib/bentcalc/libbentcalc_pdf.so
./usr/lib/bentcalc/libbentcalc_printing.so
./usr/share/applications/$id.desktop
./usr/share/bentcalc/default_tolerances.txt
./usr/share/bentcalc/furnaces/annealed.txt
./usr/share/bentcalc/furnaces/laminated.txt
./usr/share/bentcalc/furnaces/tempered.txt
./usr/share/doc/bentcalc/changelog.gz
./usr/share/doc/bentcalc/copyright
./usr/share/icons/hicolor/16x16/apps/$id.png
./usr/share/icons/hicolor/24x24/apps/$id.png
./usr/share/icons/hicolor/32x32/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/bentcalc-cli.1.gz
./usr/share/man/man1/bentcalc.1.gz
./usr/share/metainfo/$id.metainfo.xml
LIST
)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
if [ "$actual" = "$expected" ]; then echo "ok: dpkg-deb -c lists the expected files"; else
  fail "dpkg-deb -c differs from the expected files:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
fi

if ((failures)); then
  echo "check_package: $failures check(s) failed" >&2
  exit 1
fi
echo "The package checks passed."
