#!/usr/bin/env bash
# Installs the Windows installer of a cross-build silently under Wine, in a
# Wine prefix of its own, as shop IT would (/S): checks the programs, the Start
# menu folder 弯钢计算器 with the window's shortcut and the uninstaller, the
# Apps & Features entry, starts the installed window (on a virtual display)
# and the installed bentcalc-cli.exe, uninstalls silently and checks that
# nothing is left. Also checks the zip beside it, the installer's contents
# (unpacked with 7z: the licences folder holds every text the components table
# names) and the source offer beside it (its hashes, the Debian sources of the
# table's rows, and the source tarball building a small target).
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

# The installer's contents: the programs, and the licences folder as the build
# wrote it, with every text the components table names.
table="$build/licenses/components.tsv"
[[ -f "$table" ]] || fail "no components table $table"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
7z x -y -o"$unpacked" "$installer" > "$unpacked.log" 2>&1 || fail "7z cannot unpack $installer: $(tail -3 "$unpacked.log")"
rm -f "$unpacked.log"
for f in bin/bentcalc.exe bin/bentcalc-cli.exe licenses/README.txt licenses/bentcalc-LICENSE.txt; do
  [[ -f "$unpacked/$f" ]] || fail "the installer holds no $f"
done
texts=0
while IFS= read -r text; do
  [[ -n "$text" ]] || continue
  cmp -s "$unpacked/licenses/$text" "$build/licenses/folder/$text" ||
    fail "the installer's licenses/$text is missing or not the build's"
  texts=$((texts + 1))
done < <(cut -f6 "$table" | tr ' ' '\n' | sort -u)
python3 tests/licenses/check_folder.py "$unpacked/licenses" "$table" packaging/copyright > /dev/null ||
  fail "the installer's licences folder: $(python3 tests/licenses/check_folder.py "$unpacked/licenses" "$table" packaging/copyright)"
unzip -Z1 "$zip" | grep -qx "bentcalc-$version-win64/licenses/README.txt" || fail "the zip has no licenses/README.txt"
# Its licence page is bentcalc's licence (the script CPack wrote the installer from).
grep -q "MUI_PAGE_LICENSE \"$PWD/licenses/bentcalc-LICENSE.txt\"" "$build"/_CPack_Packages/*/NSIS/project.nsi ||
  fail "the installer's licence page is not licenses/bentcalc-LICENSE.txt"
echo "windows_installer_test.sh: the installer holds the $texts licence texts the table names, and the README"

# The source offer beside the installer: every file its SHA256SUMS names, the
# Debian sources (.dsc and the tarballs it names) of every row built from one,
# and the source tarball, which builds.
sums="$build/SHA256SUMS"
[[ -f "$sums" ]] || fail "no SHA256SUMS beside the installer"
(cd "$build" && sha256sum --check --strict --quiet SHA256SUMS) || fail "the source offer's SHA256SUMS do not match"
tarball="bentcalc-$version-src.tar.xz"
grep -q "  $tarball\$" "$sums" || fail "SHA256SUMS does not name $tarball"
while IFS=$'\t' read -r name source builtBy; do
  dsc="$(tr ' ' '_' <<< "${source}" | sed 's/_[0-9]*:/_/').dsc"
  grep -q "  $dsc\$" "$sums" || fail "the source offer lacks $dsc ($name, built by $builtBy)"
  # The upstream tarball is there, and every tarball the .dsc names that the
  # script fetched (the packaging one too, unless it builds from upstream's
  # alone) has the .dsc's hash.
  (cd "$build" && awk '/^Checksums-Sha256:/ {s = 1; next} /^[^ ]/ {s = 0} s {print $1 "  " $3}' "$dsc" |
    while read -r hash file; do
      [[ -f "$file" || "$file" != *.orig.tar.* ]] || { echo "missing $file"; exit 1; }
      [[ ! -f "$file" ]] || echo "$hash  $file" | sha256sum --check --strict --quiet
    done) || fail "the tarballs $dsc names are not beside the installer with its hashes"
done < <(awk -F'\t' '$8 != "" {print $1 "\t" $5 "\t" $8}' "$table")
tests/licenses/source_tarball_test.sh "$PWD" "$version" "$build/$tarball" ||
  fail "the source tarball beside the installer does not build"

export WINEPREFIX="$build/wine-install" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -k 2> /dev/null || true
wine cmd /c exit 0 > /dev/null
trap 'wineserver -k 2> /dev/null || true; rm -rf "$unpacked"' EXIT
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
  share/bentcalc/furnaces/laminated.txt share/bentcalc/furnaces/tempered.txt licenses/README.txt; do
  [[ -f "$dir/$f" ]] || fail "not installed: Program Files/bentcalc/$f"
done
menu=$(find "$drive" -type d -path '*Start Menu/Programs/弯钢计算器' | head -1)
[[ -n "$menu" ]] || fail "no Start menu folder 弯钢计算器"
[[ -f "$menu/弯钢计算器.lnk" ]] || fail "no shortcut 弯钢计算器.lnk in $menu"
[[ -f "$menu/Uninstall.lnk" ]] || fail "no uninstaller shortcut in $menu"
[[ -f "$menu/许可证 Licences.lnk" ]] || fail "no licences shortcut 许可证 Licences.lnk in $menu"
strings -el "$menu/许可证 Licences.lnk" | grep -qi 'bentcalc\\licenses$' ||
  strings "$menu/许可证 Licences.lnk" | grep -qi 'bentcalc\\licenses$' ||
  fail "the licences shortcut does not open the licenses folder: $(strings "$menu/许可证 Licences.lnk" | head -5)"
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
  # Polled rather than --sync: a window that closes between xdotool finding
  # it and reading its attributes (one that Wine opens while it starts) ends --sync
  # with BadWindow.
  window=""
  for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name "^弯钢计算-Quarmo" 2> /dev/null | head -1)
    [[ -n "$window" ]] && break
    sleep 1
  done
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
