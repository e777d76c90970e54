# Sourced by the screenshot scripts that drive the window on a 1366 x 768
# screen under Xvfb with openbox. After `build` and `out` are set:
#   in_xvfb "$0" "$build" "$out"   the script again under Xvfb, unless it is there
#   start_window                   openbox and the window, $window its id; both
#                                  ended on exit, and $session_cleanup run
#   click WINDOW X Y; field X Y TEXT (in $dialog); open_sheet_dialog (F2, $dialog)

in_xvfb() {
  if [[ -z "${BENTCALC_IN_XVFB:-}" ]]; then
    BENTCALC_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1366x768x24" "$@"
  fi
}

session_cleanup=${session_cleanup:-}

start_window() {
  openbox 2> /dev/null &
  wm=$!
  sleep 1
  "$build/app/bentcalc" &
  app=$!
  trap 'kill $app $wm 2>/dev/null || true; eval "$session_cleanup"' EXIT
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "^弯钢计算" | head -1)
  xdotool windowactivate --sync "$window"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.4; }

# F2 after a calculation: the pane sheet dialog, at its default size (1180 x 680).
open_sheet_dialog() {
  xdotool key F2
  dialog=$(timeout 60 xdotool search --sync --onlyvisible --name "加工单与样板" | head -1)
  sleep 2
}

# A field of the dialog by its position: clicked, emptied and typed into.
field() {
  click "$dialog" "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 40 "$3"
  sleep 0.3
}
