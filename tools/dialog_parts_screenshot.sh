#!/bin/bash
# Takes docs/sheet_dialog_inspection.png and docs/sheet_dialog_profile.png:
# the window on a 1366 x 768 screen under Xvfb with openbox, a curve
# calculated by typing into it, F2, then the dialog's 检验 part with the
# heights typed at its stations, and its profile mode with an S-curve.
#   tools/dialog_parts_screenshot.sh [build folder] [output folder]
set -euo pipefail
build=${1:-build}
out=${2:-docs}
source "$(dirname "$0")/window_session.sh"
in_xvfb "$0" "$build" "$out"

start_window
# The window's fields by position in its client area.
click "$window" 166 90; xdotool type 1000    # 弦长
click "$window" 180 153; xdotool type 60     # 圆心角角度
click "$window" 382 90; xdotool type 13.52   # 玻璃厚度
click "$window" 109 236                      # 计算
# The window takes no input while 计算 fetches the notice line (5 s at most).
sleep 6
open_sheet_dialog
field 395 50 "6+1.52+6"                           # 玻璃结构
click "$dialog" 93 78; xdotool key Down Return    # 矢高点: 等分
field 184 78 "8"
click "$dialog" 647 121                           # the 检验 tab
field 705 159 "W1-017"                            # 编号
field 890 159 "SO-2026-118"                       # 订单
click "$dialog" 977 262                           # the first station's 实测矢高
for height in 0 62.1 103.0 127.2 135.1 127.9 103.1 61.0 0; do
  xdotool type --delay 40 "$height"
  xdotool key Return                               # Enter goes to the next station
  sleep 0.3
done
field 705 211 "1001.5"                            # 实测弦长
field 1075 211 "1049"                             # 实测弧长
xdotool mousemove 1360 760
sleep 1
eval "$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print "X=" $4}
  /Absolute upper-left Y/ {print "Y=" $4} /Width:/ {print "W=" $2} /Height:/ {print "H=" $2}')"
# The dialog with its frame: a border and the title bar above the client area.
crop="$((W + 4))x$((H + 22))+$((X - 2))+$((Y - 20))"
import -window root -crop "$crop" +repage "$out/sheet_dialog_inspection.png"

click "$dialog" 598 121                           # the 样板 tab
click "$dialog" 1068 78; xdotool key Down Return  # 曲线: 组合截面
field 383 326 "L200 A1000/30 A-1000/30 L200"      # the profile's text
xdotool key Return
xdotool mousemove 1360 760
sleep 1
import -window root -crop "$crop" +repage "$out/sheet_dialog_profile.png"
echo "wrote $out/sheet_dialog_inspection.png $out/sheet_dialog_profile.png"
