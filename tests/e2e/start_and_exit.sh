#!/usr/bin/env bash
# Starts the real program on a virtual X server of 1280x1024, checks that
# its window is 400x145 and centred, ends it through its menu ("退出" then
# "退出") with the mouse and the keyboard, and checks that it leaves with
# exit code 0.  Set CORVAN_E2E_SHOT=FILE.png to keep a screenshot.
#   start_and_exit.sh PROGRAM
set -euo pipefail
program=$1

if [[ "${2:-}" != "--inside" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" --inside
fi

export QT_QPA_PLATFORM=xcb
"$program" &
pid=$!
fail() {
  echo "FAIL: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Corvan\.exe   V1\.0$' | head -n 1) ||
  fail "no main window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
[[ "$WIDTH" == 400 && "$HEIGHT" == 145 ]] || fail "size ${WIDTH}x$HEIGHT"
[[ "$X" == $(((1280 - 400) / 2)) && "$Y" == $(((1024 - 145) / 2)) ]] || fail "not centred"
if [[ -n "${CORVAN_E2E_SHOT:-}" ]]; then
  import -window root "$CORVAN_E2E_SHOT"
fi

# No item has a shortcut: open "文件", the first menu, with the mouse, walk
# right to the last menu "退出", whose first item is "退出", and take it.
xdotool mousemove $((X + 15)) $((Y + 10)) click 1
sleep 0.5
xdotool key Right
sleep 0.3
xdotool key Right
sleep 0.3
xdotool key Return

for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after the exit command"
rc=0
wait "$pid" || rc=$?
[[ "$rc" == 0 ]] || fail "exit code $rc"
echo "ended through the menu with exit code 0"
