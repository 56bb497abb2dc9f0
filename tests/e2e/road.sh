#!/usr/bin/env bash
# The typical road of a user, walked with real mouse clicks and key presses
# (xdotool) against the installed program on a virtual X server:
#
#   open sample.txt through the open dialog, highest power 3, polynomial
#   fit, draw, residuals view and back through the chart's menu, value marks
#   on, save the chart as a metafile through the save dialog, open a
#   workbook, power-law fit, draw, the About box, exit through the menu.
#
# Checks the result files byte for byte (against the known bytes of an exact
# cubic, and against the batch tool on copies of the same data), the
# metafile (placeable header, read by libwmf's wmf2svg, the footer's GBK
# text inside), the window's outer sizes (frame included) and its centred
# place, the edits' hints as tooltips, that nothing was written in the
# (empty) home folder, and exit code 0.  Keeps a screenshot of every step in
# ARTIFACTS.  Every wait is bounded; a step that never happens fails the
# test instead of hanging it.
#
# CORVAN_E2E_WM=openbox walks the road under that window manager, started
# here; unset, on the bare X server (desktop.sh).
#
#   road.sh PREFIX FIXTURES ARTIFACTS
#     PREFIX     where the program is installed (PREFIX/bin/corvan and
#                PREFIX/bin/corvan-fit, the solver library beside them)
#     FIXTURES   tests/fixtures
#     ARTIFACTS  folder for the screenshots and the files the road wrote
set -euo pipefail
prefix=$1
fixtures=$2
artifacts=$3

if [[ "${4:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/virtual_screen.sh" \
    "$0" "$prefix" "$fixtures" "$artifacts" --inside
fi

program=$prefix/bin/corvan
batch=$prefix/bin/corvan-fit
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
rm -rf "$artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  stop_window_manager
  rm -rf "$work"
}
trap cleanup EXIT
start_window_manager "$artifacts/window-manager.log"

# The data: an exact cubic for the polynomial, an exact power law in a
# workbook; the batch tool gets copies in a folder of its own.
mkdir -p "$work/window" "$work/batch" "$work/start" "$work/home"
cp "$fixtures/lsq/syn13_exact_poly_deg3.txt" "$work/window/sample.txt"
cp "$fixtures/xls/power-law.xls" "$work/window/power.xls"
cp "$work/window/sample.txt" "$work/window/power.xls" "$work/batch/"

step=0
fail() {
  echo "FAIL at step $step: $*" >&2
  shot failure || true
  ls -la "$work/window" >"$artifacts/window-folder.txt" 2>&1 || true
  exit 1
}
# Screenshot of the whole screen, numbered in road order.
shot() {
  step=$((step + 1))
  /usr/bin/import -window root "$(printf '%s/%02d-%s.png' "$artifacts" "$step" "$1")"
}
# Rests the pointer on the edit at ($1, $2) in the client area and waits
# for its tooltip.
hint_shows() {
  geometry
  xdotool mousemove $((X + $1)) $((Y + $2))
  wait_for 5 tooltip_shown "$pid"
}
# Right-clicks the middle of the chart, which opens the view's menu.
chart_menu() {
  geometry
  open_popup 200 $((HEIGHT - 150)) 3 || fail "the chart's menu did not open"
}
# Types a full path into the file dialog captioned $1 and accepts it.
answer_dialog() {
  local dialog
  dialog=$(find_window "$1") || fail "no dialog \"$1\""
  take_focus "$dialog" || fail "dialog \"$1\" never had the keyboard"
  xdotool type --delay 10 "$2"
  sleep 0.3
  shot "$3"
  # The dialog's Open button waits until its list has read the folder
  # typed, and a Return before then does nothing; the completion list that
  # shows once it has may take the next.  So a dialog still open is asked
  # again, a few times at most.
  local tries
  for ((tries = 0; tries < 4; tries++)); do
    keys Return
    wait_for 5 gone "$1" && return 0
  done
  fail "dialog \"$1\" still open"
}

caption='Corvan\.exe   V1\.0'
# Started in a folder of its own: the result files must land beside the
# data, where the open command moves the working folder.
# Its home folder is empty and must stay so: the program keeps nothing.
cd "$work/start"
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  HOME="$work/home" QT_QPA_PLATFORM=xcb "$program" >"$artifacts/program.log" 2>&1 &
pid=$!
main=$(find_window "$caption") || fail "no main window"
wait_for 10 has_size 400 145 || fail "window is ${WIDTH}x$HEIGHT at start"
centred || fail "window at $OUTER_X,$OUTER_Y at start, not centred"
shot start

# The edits' hints, as tooltips when the pointer rests on them; the
# pointer then leaves the window.  Qt shows tooltips in the active window
# only, and only a window manager makes a window active: a bare X server
# shows none.
if [[ -n $wm_pid ]]; then
  hint_shows 260 52 || fail "no tooltip over the highest power"
  shot hint-highest-power
  xdotool mousemove 5 5
  wait_for 5 eval '! tooltip_shown "$pid"' || fail "the tooltip stays"
  hint_shows 260 81 || fail "no tooltip over the precision"
  shot hint-precision
  xdotool mousemove 5 5
  wait_for 5 eval '! tooltip_shown "$pid"' || fail "the tooltip stays"
fi

# 1. "文件" > "打开数据文件", the open dialog, sample.txt.
open_file_menu
keys Down
shot file-menu
keys Return
answer_dialog '打开数据源' "$work/window/sample.txt" open-dialog
wait_for 10 has_size 400 145 || fail "window is ${WIDTH}x$HEIGHT after the open"
centred || fail "window at $OUTER_X,$OUTER_Y after the open, not centred"
shot opened

# 2. The highest power: click into the edit (below the menu bar, about 21
#    pixels high), select its "1" with Shift+Home (the edit's key filter
#    takes Ctrl+A as a typed character and drops it) and type 3 over it.
geometry
xdotool mousemove $((X + 260)) $((Y + 52)) click 1
keys End shift+Home 3
shot highest-power-3

# 3. "文件" > "拟合并导出数据" > "多项式拟合".
open_file_menu
keys Down Down Right
shot fit-menu
keys Return
wait_for 10 test -s "$work/window/sample-Result.txt" || fail "no sample-Result.txt"

# 4. "文件" > "绘图": the window grows to show the chart.
open_file_menu
keys Down Down Down
shot draw-item
keys Return
wait_for 10 has_size 400 450 || fail "window is ${WIDTH}x$HEIGHT after the draw"
sleep 0.3
shot drawn

# 5. The chart's menu: "显示残差曲线", then its own menu's "显示/隐藏残差值"
#    and "显示原曲线和拟合曲线" back; then "显示/隐藏原曲线值".
chart_menu
keys Down Down Down
shot chart-menu
keys Return
sleep 0.3
shot residuals
chart_menu
keys Down
shot residuals-menu
keys Return
sleep 0.3
shot residual-marks
chart_menu
keys Down Down Return
sleep 0.3
shot measured-again
chart_menu
keys Down Return
sleep 0.3
shot measured-marks

# 6. "保存图象" and the save dialog: a name without its extension gets
#    ".WMF", the default extension as the save dialog is set up.
chart_menu
keys Down Down Down Down Return
answer_dialog '另存为' "$work/window/chart" save-dialog
wait_for 10 test -s "$work/window/chart.WMF" || fail "no chart.WMF"
shot saved

# 7. The workbook, through the same open dialog.
open_file_menu
keys Down Return
answer_dialog '打开数据源' "$work/window/power.xls" open-workbook
wait_for 10 has_size 400 145 || fail "window is ${WIDTH}x$HEIGHT after the second open"
shot workbook-opened

# 8. "Y=Ax^B拟合", then "绘图".
open_file_menu
keys Down Down Right Down
shot power-item
keys Return
wait_for 10 test -s "$work/window/power-Result.txt" || fail "no power-Result.txt"
open_file_menu
keys Down Down Down Return
wait_for 10 has_size 400 450 || fail "window is ${WIDTH}x$HEIGHT after the second draw"
sleep 0.3
shot power-drawn

# 9. "帮助" > "关于", closed with its button.
open_help_menu
keys Down Return
find_window '关于' >/dev/null || fail "no About box"
sleep 0.5  # for the screenshot: the box paints after it shows
shot about
close_about_box || fail "the About box stays open"
shot about-closed

# 10. "退出" > "退出".
open_file_menu
keys Right Right
shot exit-menu
keys Return
wait_for 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "still running after the exit command"
rc=0
wait "$pid" || rc=$?
pid=
[[ $rc == 0 ]] || fail "exit code $rc"
written=$(cd "$work/home" && find . -mindepth 1 | head -n 5)
[[ -z $written ]] || fail "written under the home folder: $written"

cp "$work"/window/*-Result.txt "$work/window/chart.WMF" "$artifacts/"
"$here/check_road.sh" "$work" "$batch" "$artifacts" || fail "the files the road wrote"
echo "the road: done, exit code 0"
