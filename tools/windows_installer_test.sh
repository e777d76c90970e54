#!/usr/bin/env bash
# Installs the Windows installer of a cross-build silently under Wine, in a
# Wine prefix of its own, as shop IT would (/S): checks the programs, the Start
# menu folder 弯钢计算器 with the window's shortcut and the uninstaller, the
# Apps & Features entry, starts the installed window (on a virtual display)
# and the installed bentcalc-cli.exe, uninstalls silently and checks that
# nothing is left. Also checks the zip beside it.
#   tools/windows_installer_test.sh [BUILD]     (default build-mingw)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-mingw}")

fail() {
  echo "windows_installer_test.sh: $*" >&2
  exit 1
}
shopt -s nullglob
installers=("$build"/bentcalc-*-win64.exe)
((${#installers[@]} == 1)) || fail "no single bentcalc-*-win64.exe in $build (cmake --build $build --target package)"
installer=$(realpath "${installers[0]}")
version=$(basename "$installer" -win64.exe)
version=${version#bentcalc-}
zip="${installer%.exe}.zip"
[[ -f "$zip" ]] || fail "no $zip"
unzip -Z1 "$zip" | grep -qx "bentcalc-$version-win64/bin/bentcalc.exe" || fail "the zip has no bin/bentcalc.exe"
unzip -Z1 "$zip" | grep -qx "bentcalc-$version-win64/bin/bentcalc-cli.exe" || fail "the zip has no bin/bentcalc-cli.exe"

export WINEPREFIX="$build/wine-install" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -k 2> /dev/null || true
wine cmd /c exit 0 > /dev/null
trap 'wineserver -k 2> /dev/null || true' EXIT
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"
drive="$WINEPREFIX/drive_c"
dir="$drive/Program Files/bentcalc"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\bentcalc'

start=$(date +%s%N)
wine "$installer" /S
wineserver -w
ms=$((($(date +%s%N) - start) / 1000000))
echo "windows_installer_test.sh: installed in $((ms / 1000)).$((ms % 1000 / 100)) s"

for f in bin/bentcalc.exe bin/bentcalc-cli.exe Uninstall.exe share/bentcalc/furnaces/annealed.txt \
  share/bentcalc/furnaces/laminated.txt share/bentcalc/furnaces/tempered.txt; do
  [[ -f "$dir/$f" ]] || fail "not installed: Program Files/bentcalc/$f"
done
menu=$(find "$drive" -type d -path '*Start Menu/Programs/弯钢计算器' | head -1)
[[ -n "$menu" ]] || fail "no Start menu folder 弯钢计算器"
[[ -f "$menu/弯钢计算器.lnk" ]] || fail "no shortcut 弯钢计算器.lnk in $menu"
[[ -f "$menu/Uninstall.lnk" ]] || fail "no uninstaller shortcut in $menu"
entry=$(wine reg query "$key" 2> /dev/null | tr -d '\r')
for value in "DisplayVersion.*$version" "Publisher.*bentcalc maintainers" \
  'DisplayIcon.*bentcalc\.exe' 'UninstallString.*Uninstall\.exe' 'DisplayName'; do
  grep -q "$value" <<< "$entry" || fail "the uninstall entry lacks $value: $entry"
done

# The installed programs run: the command line calculates, the window opens.
out=$(wine "$dir/bin/bentcalc-cli.exe" --arc 500 --radius 1000 | tr -d '\r')
grep -qx 'chord=494.808' <<< "$out" || fail "the installed bentcalc-cli.exe printed: $out"
# A Wine session started without a display (the command line's, above) cannot
# open windows: the window starts a new one, on the virtual display.
wineserver -w
xvfb-run -a bash -c '
  wine "$1" > /dev/null 2>&1 &
  pid=$!
  window=$(timeout 120 xdotool search --sync --onlyvisible --name "^弯钢计算-Quarmo" | head -1)
  kill $pid 2> /dev/null
  [[ -n "$window" ]]' _ "$dir/bin/bentcalc.exe" || fail "the installed window did not open"
wineserver -k 2> /dev/null || true
wine cmd /c exit 0 > /dev/null
echo "windows_installer_test.sh: the installed programs run"

wine "$dir/Uninstall.exe" /S
wineserver -w
[[ ! -e "$dir" ]] || fail "left after uninstalling: $(find "$dir" | head -5)"
[[ ! -e "$menu" ]] || fail "left after uninstalling: the Start menu folder"
if wine reg query "$key" > /dev/null 2>&1; then fail "left after uninstalling: the uninstall entry"; fi
if find "$drive" -name '弯钢计算器.lnk' | grep -q .; then fail "a shortcut is left"; fi
echo "windows_installer_test.sh: $(basename "$installer") ($(du -h "$installer" | cut -f1)) installed, ran and uninstalled"
