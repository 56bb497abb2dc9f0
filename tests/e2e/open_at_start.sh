#!/usr/bin/env bash
# The program started with one data file named, as a file manager's "Open
# with" starts it (Exec=corvan %f), on a virtual X server with real input:
# the window opens the file once it shows (the working folder moves to the
# file's), the fit command then works on it, and the drawn window is whole
# on the screen.  Set CORVAN_E2E_SHOT=FILE.png to keep a screenshot of it.
#   open_at_start.sh PROGRAM FIXTURES
set -euo pipefail
if [[ "${3:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/virtual_screen.sh" "$0" "$@" --inside
fi
program=$1 fixtures=$2
source "$(cd "$(dirname "$0")" && pwd)/desktop.sh"
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  stop_window_manager
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
start_window_manager

mkdir "$work/start" "$work/数据"
cp "$fixtures/lsq/syn13_exact_poly_deg3.txt" "$work/数据/sample.txt"
cd "$work/start"
"$program" ../数据/sample.txt &
pid=$!
main=$(find_window 'Corvan\.exe   V1\.0') || fail "no main window"
wait_for 10 eval '[[ $(readlink "/proc/$pid/cwd") == "$work/数据" ]]' ||
  fail "the file named at start was not opened"
wait_for 10 has_size 400 145 || fail "window is ${WIDTH}x$HEIGHT after the open"

# "文件" > "拟合并导出数据" > "多项式拟合": enabled only with data.
open_file_menu
keys Down Down Right Return
wait_for 10 test -s "$work/数据/sample-Result.txt" || fail "no fit of the file named at start"
echo "opened the file named at start and fitted it"

# "文件" > "绘图": the window grows downward from where it stands and stays
# whole inside the screen less the desktop's panels (_NET_WORKAREA).
open_file_menu
keys Down Down Down Return
wait_for 10 has_size 400 450 || fail "window is ${WIDTH}x$HEIGHT after the draw"
read -r area_x area_y area_width area_height < <(xprop -root _NET_WORKAREA 2>/dev/null |
  sed -n 's/^.*= *//p' | tr -d ',' | cut -d' ' -f1-4) || true
area_width=${area_width:-1280} area_height=${area_height:-1024}
whole() {
  outer_geometry "$main"
  ((OUTER_X >= ${area_x:-0} && OUTER_Y >= ${area_y:-0} &&
    OUTER_X + OUTER_WIDTH <= ${area_x:-0} + area_width &&
    OUTER_Y + OUTER_HEIGHT <= ${area_y:-0} + area_height))
}
# weston's window manager places every window itself and takes no move
# from the program, so there the program cannot keep its window whole.
if [[ ${CORVAN_E2E_WM:-} != weston-* ]]; then
  wait_for 10 whole ||
    fail "drawn window at $OUTER_X,$OUTER_Y size ${OUTER_WIDTH}x$OUTER_HEIGHT leaves the area ${area_width}x$area_height"
fi
if [[ -n "${CORVAN_E2E_SHOT:-}" ]]; then screenshot "$CORVAN_E2E_SHOT"; fi
echo "drawn window at $OUTER_X,$OUTER_Y size ${OUTER_WIDTH}x$OUTER_HEIGHT, whole on the screen"
