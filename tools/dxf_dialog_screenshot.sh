#!/bin/bash
# Takes docs/dxf_dialog.png: the window on a 1366 x 768 screen under Xvfb with
# openbox, a curve calculated by typing into it, F2, the dialog's profile mode
# and 打开 DXF… on the customer's sheet the tests' generator writes, its
# J-bend (chain 5) picked in the chooser.
#   tools/dxf_dialog_screenshot.sh [build folder] [output png]
set -euo pipefail
build=${1:-build}
out=${2:-docs/dxf_dialog.png}
source "$(dirname "$0")/window_session.sh"
in_xvfb "$0" "$build" "$out"

drawings=$(mktemp -d)
/usr/bin/python3 "$(dirname "$0")/../tests/dxf/make_drawings.py" "$drawings"
session_cleanup='rm -rf "$drawings"'
start_window
# The window's fields by position in its client area.
click "$window" 94 90; xdotool type 1500     # 弧长
click "$window" 166 90; xdotool type 1400    # 弦长
click "$window" 382 90; xdotool type 6       # 玻璃厚度
click "$window" 109 236                      # 计算
# The window takes no input while 计算 fetches the notice line (5 s at most).
sleep 6
open_sheet_dialog
field 395 50 "6+1.52+6"                           # 玻璃结构
click "$dialog" 93 78; xdotool key Down Return    # 矢高点: 等分
field 184 78 "8"
click "$dialog" 1068 78; xdotool key Down Return  # 曲线: 组合截面
sleep 0.5
click "$dialog" 508 297                           # 打开 DXF…
timeout 60 xdotool search --sync --onlyvisible --name "打开 DXF 图纸" > /dev/null
xdotool type --delay 20 "$drawings/title_block.dxf"
xdotool key Return
# The chooser opens on the longest open chain (3); chain 5 is the J-bend.
timeout 60 xdotool search --sync --onlyvisible --name "选择曲线" > /dev/null
sleep 0.5
xdotool key Down Down Return
sleep 2
xdotool mousemove 1360 760
sleep 1
eval "$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print "X=" $4}
  /Absolute upper-left Y/ {print "Y=" $4} /Width:/ {print "W=" $2} /Height:/ {print "H=" $2}')"
# The dialog with its frame: a border and the title bar above the client area.
import -window root -crop "$((W + 4))x$((H + 22))+$((X - 2))+$((Y - 20))" +repage "$out"
echo "wrote $out"
