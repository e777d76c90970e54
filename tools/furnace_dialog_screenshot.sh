#!/bin/bash
# Takes docs/sheet_dialog_furnace.png: the window on a 1366 x 768 screen under
# Xvfb with openbox, a 6 mm pane of chord 1000 and 60° calculated, F2, a
# shop's furnace file chosen under the tables (the settings' furnaces/folder
# names a scratch folder holding it) and the line naming the failed rule.
#   tools/furnace_dialog_screenshot.sh [build folder] [output folder]
set -euo pipefail
build=${1:-build}
out=${2:-docs}
source "$(dirname "$0")/window_session.sh"
in_xvfb "$0" "$build" "$out"

scratch=$(mktemp -d)
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME/bentcalc" "$scratch/furnaces"
printf '[furnaces]\nfolder=%s\n' "$scratch/furnaces" > "$XDG_CONFIG_HOME/bentcalc/bentcalc.ini"
cat > "$scratch/furnaces/south_line.txt" <<'FURNACE'
name = 南线 South line
process = tempered
min_thickness = 5
max_thickness = 19
min_radius 5 = 900
min_radius 6 = 1000
min_radius 8 = 1300
max_girth = 2800
max_height = 2650
max_angle = 90
FURNACE

session_cleanup='rm -rf "$scratch"'
start_window
click "$window" 166 90; xdotool type 1000    # 弦长
click "$window" 180 153; xdotool type 60     # 圆心角角度
click "$window" 382 90; xdotool type 6       # 玻璃厚度
click "$window" 109 236                      # 计算
sleep 6
open_sheet_dialog
field 815 50 "1200"                               # 玻璃高度
eval "$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print "X=" $4}
  /Absolute upper-left Y/ {print "Y=" $4} /Width:/ {print "W=" $2} /Height:/ {print "H=" $2}')"
# The furnace chooser under the tables, at the left of the dialog's foot.
click "$dialog" "${FURNACE_X:-130}" "$((H - ${FURNACE_FROM_BOTTOM:-90}))"
xdotool key Down Return
xdotool mousemove 1360 760
sleep 1
crop="$((W + 4))x$((H + 22))+$((X - 2))+$((Y - 20))"
import -window root -crop "$crop" +repage "$out/sheet_dialog_furnace.png"
echo "wrote $out/sheet_dialog_furnace.png"
