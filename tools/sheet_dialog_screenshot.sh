#!/bin/bash
# Takes docs/sheet_dialog.png: the window under Xvfb, a curve calculated by
# typing into it, F2, a laminated pane typed into the dialog.
#   tools/sheet_dialog_screenshot.sh [build folder] [output png]
set -euo pipefail
build=${1:-build}
out=${2:-docs/sheet_dialog.png}
if [[ -z "${BENTCALC_IN_XVFB:-}" ]]; then
  BENTCALC_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1400x900x24" "$0" "$build" "$out"
fi

"$build/app/bentcalc" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
sleep 3
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
# The window opens at 367,202 with no window manager; its fields by position.
click $((367 + 94)) $((202 + 90)); xdotool type 1500   # 弧长
click $((367 + 166)) $((202 + 90)); xdotool type 1400  # 弦长
click $((367 + 382)) $((202 + 90)); xdotool type 6     # 玻璃厚度
click $((367 + 109)) $((202 + 236))                     # 计算
# The window takes no input while 计算 fetches the notice line (5 s at most).
sleep 6
xdotool key F2
sleep 2
eval "$(xdotool search --name "加工单与样板" getwindowgeometry --shell | head -5)"
field() {
  click $((X + $1)) $((Y + $2))
  xdotool key ctrl+a
  xdotool type --delay 50 "$3"
  sleep 0.3
}
field 395 50 "6+1.52+6"  # 玻璃结构
field 611 50 "100"       # 直边
field 852 50 "800"       # 玻璃高度
field 1068 50 "2"        # 数量
field 185 79 "100"       # 矢高点 间距
xdotool mousemove 1390 890
sleep 1
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "wrote $out"
