#!/usr/bin/env bash
# Starts the real program on a virtual X server of 1280x1024, under the
# window manager CORVAN_E2E_WM names or bare (desktop.sh), with the given
# arguments, which it must take no notice of.  Checks that its window,
# frame included, is 400x145 and centred, captioned as always, that its
# menu bar runs from the left ("文件" first), ends it through its menu
# ("退出" then "退出") with the mouse and the keyboard, and checks that it
# leaves with exit code 0.  Set CORVAN_E2E_SHOT=FILE.png to keep a
# screenshot.
#   start_and_exit.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/virtual_screen.sh" \
    "$0" --inside "$@"
fi
shift
program=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  stop_window_manager
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
start_window_manager

export QT_QPA_PLATFORM=xcb
"$program" "$@" &
pid=$!

if ! wid=$(find_window 'Corvan\.exe   V1\.0'); then
  kill -0 "$pid" 2>/dev/null && fail "no main window captioned \"Corvan.exe   V1.0\""
  rc=0
  wait "$pid" || rc=$?
  pid=
  fail "the program ended with exit code $rc before it showed its window"
fi
main=$wid
# A window manager frames and places the window after it shows.
wait_for 10 has_size 400 145 || fail "size ${OUTER_WIDTH}x$OUTER_HEIGHT"
echo "window at $OUTER_X,$OUTER_Y size ${OUTER_WIDTH}x$OUTER_HEIGHT, frame included"
# weston puts every window where it sees fit.
if [[ ${CORVAN_E2E_WM:-} != weston-* ]]; then
  wait_for 10 centred || fail "not centred"
fi
if [[ -n "${CORVAN_E2E_SHOT:-}" ]]; then
  screenshot "$CORVAN_E2E_SHOT"
fi

# The menu at the left is "文件": its first item opens the open dialog,
# which Escape closes.  (Mirrored, the left one would be "退出".)
open_menu 15 || fail "the menu at the left did not open"
keys Down Return
dialog=$(find_window '打开数据源') || fail "the left menu's first item opened no open dialog"
take_focus "$dialog" || fail "the open dialog never had the keyboard"
input key Escape
wait_for 10 gone '打开数据源' || fail "Escape left the open dialog open"

# F10 and Alt alone put the menu bar in keyboard mode with its first
# title, "文件", highlighted (the style's highlight colour where the title
# stands); Down opens that menu and Enter takes its first item, the open
# dialog.  Escape leaves the keyboard mode.
title_highlighted() {
  geometry
  screenshot png:- 2>/dev/null |
    convert png:- -crop $((24 * scale))x$((14 * scale))+$((X + 4 * scale))+$((Y + 3 * scale)) \
      -format %c histogram:info: 2>/dev/null | grep -qi '#308CC6'
}
take_focus "$main" || fail "the main window never had the keyboard"
title_highlighted && fail "the first title is highlighted before any key"
keys F10
wait_for 10 title_highlighted || fail "F10 highlighted no first title"
if [[ -n "${CORVAN_E2E_SHOT:-}" ]]; then
  screenshot "${CORVAN_E2E_SHOT%.png}-f10.png"
fi
keys Down
wait_for 10 popup_shown "$pid" || fail "Down opened no menu after F10"
sleep 0.2  # mapped is not yet grabbing the keyboard
keys Return
dialog=$(find_window '打开数据源') || fail "Enter after F10 and Down opened no open dialog"
take_focus "$dialog" || fail "the open dialog never had the keyboard"
input key Escape
wait_for 10 gone '打开数据源' || fail "Escape left the open dialog open"
take_focus "$main" || fail "the main window never had the keyboard again"
keys alt
wait_for 10 title_highlighted || fail "Alt alone highlighted no first title"
keys Escape
wait_for 10 eval '! title_highlighted' || fail "Escape left the menu bar in keyboard mode"

# No item has a shortcut: open "文件", the first menu, with the mouse, walk
# right to the last menu "退出", whose first item is "退出", and take it.
open_menu 15 || fail "the menu at the left did not open again"
next_menu || fail "Right did not open the next menu"
next_menu || fail "Right did not open the last menu"
keys Return

for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after the exit command"
rc=0
wait "$pid" || rc=$?
pid=
[[ "$rc" == 0 ]] || fail "exit code $rc"
echo "ended through the menu with exit code 0"
