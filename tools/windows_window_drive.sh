#!/usr/bin/env bash
# Starts the real bentcalc.exe of a Windows build under Wine on a virtual X
# display (Xvfb, with openbox for the window frames) and uses it as a person
# would: clicks into 弧长 and types 500, into 半径 and types 1000, clicks 计算,
# copies the chord field through its context menu and reads the clipboard
# (494.808 expected), then presses F2 and finds the window of the pane sheet
# dialog 加工单与样板. Exit status 0 when all of it held.
#   tools/windows_window_drive.sh [BUILD] [--screenshot FILE]
# BUILD is the cross-build folder (build-mingw); FILE gets the screen after
# the calculation (PNG).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-mingw
shot=""
while (($#)); do
  case "$1" in
    --screenshot) shot=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
build=$(realpath "$build")
exe="$build/bentcalc.exe"
[[ -f "$exe" ]] || { echo "windows_window_drive.sh: no $exe (build the window first)" >&2; exit 1; }
[[ -z "$shot" || "$shot" = /* ]] || shot="$PWD/$shot"

# Once on a display of its own; the rest runs inside it.
if [[ -z "${BENTCALC_DRIVE_INNER:-}" ]]; then
  export BENTCALC_DRIVE_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x640x24" "$0" "$build" ${shot:+--screenshot "$shot"}
fi

export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"
wine cmd /c exit 0 > /dev/null
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -u /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

openbox > /dev/null 2>&1 &
openboxPid=$!
wine "$exe" > /dev/null 2>&1 &
winePid=$!
cleanup() {
  kill "$winePid" 2> /dev/null || true
  kill "$openboxPid" 2> /dev/null || true
}
trap cleanup EXIT

fail() {
  echo "windows_window_drive.sh: $*" >&2
  exit 1
}

# The window, by its title's start.
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^弯钢计算-Quarmo' | head -1) ||
  fail "the window did not appear within 120 s"
sleep 2
xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window"
sleep 1

# The controls' places in the window (client area, at 96 dpi): the fields are
# in Panel1 at 32, 48.
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; sleep 0.5; }
typeIn() { xdotool type --delay 80 "$1"; sleep 0.5; }
click 100 90          # 弧长 (hcedit)
typeIn 500
click 245 90          # 半径 (bjedit)
typeIn 1000
click 109 236         # 计算 (Button1)
sleep 2

# The chord field: all of its text selected, then 复制/Copy from its context
# menu (Ctrl+C is a refused character in the fields).
click 172 90          # 弦长 (xcedit)
xdotool key End shift+Home
sleep 0.5
click 172 90 3
xdotool key c
sleep 1
chord=$(xclip -o -selection clipboard 2> /dev/null || true)
[[ "$chord" == "494.808" ]] || fail "the chord field shows '$chord', not 494.808"
echo "windows_window_drive.sh: arc 500 and radius 1000 gave the chord $chord"
# (No Escape afterwards: the menu is closed, and the field would refuse the
# key with its 请输入数字 box.)
if [[ -n "$shot" ]]; then
  click 470 60        # nowhere in particular: no field keeps a selection
  import -window root "$shot"
  echo "windows_window_drive.sh: screenshot $shot"
fi

# F2 on the window opens the pane sheet dialog.
xdotool windowactivate --sync "$window" 2> /dev/null || true
xdotool key F2
dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^加工单与样板' | head -1) ||
  fail "F2 opened no window titled 加工单与样板"
echo "windows_window_drive.sh: F2 opened the pane sheet dialog (window $dialog)"
