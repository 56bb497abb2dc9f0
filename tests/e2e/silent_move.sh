#!/usr/bin/env bash
# The main window's menus and the About box open by the window where it
# truly stands after something framed it and moved the frame without
# telling the program (silent_frame, as weston's window manager for
# Xwayland does), on a bare virtual X server.
#   silent_move.sh PROGRAM SILENT_FRAME
set -euo pipefail
if [[ "${3:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/virtual_screen.sh" "$0" "$@" --inside
fi
program=$1 silent_frame=$2
source "$(cd "$(dirname "$0")" && pwd)/desktop.sh"
export QT_QPA_PLATFORM=xcb
pid= framer=
cleanup() {
  [[ -n $framer ]] && kill "$framer" 2>/dev/null
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$program" &
pid=$!
main=$(find_window 'Corvan\.exe   V1\.0') || fail "no main window"
wait_for 10 centred || fail "window at $OUTER_X,$OUTER_Y at start, not centred"
"$silent_frame" "$main" 60 700 &
framer=$!
wait_for 10 eval 'geometry && ((X == 60 && Y == 700))' || fail "the frame did not move: $X,$Y"

# The pointer comes to the window, as a user's does, a while before the
# click on a title.  The menu drops from the title (open_popup checks where
# it shows).
input mousemove $((X + 200)) $((Y + 80))
sleep 0.5
open_help_menu
keys Down Return
about=$(find_window '关于') || fail "no About box"
close_about_box || fail "the About box stays open"
open_file_menu
keys Escape
echo "menus open by the window at $X,$Y"
