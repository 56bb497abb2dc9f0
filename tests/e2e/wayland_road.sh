#!/usr/bin/env bash
# The program as a native Wayland client (Qt's wayland platform) under
# weston, with real mouse and key input (weston_screen.sh):
#   1. the window, with the title bar Qt draws itself, is 400x145 at start;
#   2. the open dialog through the menu opens a file, and the window stays
#      400x145; the About box opens from the help menu and closes;
#   3. a data file dragged from another Wayland program and dropped on the
#      window opens it; the fit and the draw then work on it, and the
#      window grows to 400x450;
#   4. a click on the chart and Ctrl+C put the chart on the clipboard,
#      which another Wayland program reads as PNG (at the chart's size)
#      and finds SVG offered too;
#   5. the exit command ends the program with exit code 0.
# No X11 tool sees a Wayland window: sizes and places come from
# screenshots of weston's screen (a window is what differs from its plain
# background), and the windows the program shows, with their captions,
# and which of them has the keyboard, from its Wayland protocol log
# (WAYLAND_DEBUG).  Keeps a screenshot of each step in ARTIFACTS.
#   wayland_road.sh PROGRAM DRAG_SOURCE CLIPBOARD_READER FIXTURES ARTIFACTS
set -euo pipefail
if [[ "${6:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/weston_screen.sh" wayland "$0" "$@" --inside
fi
program=$1 drag_source=$2 reader=$3 fixtures=$4 artifacts=$5
source "$(cd "$(dirname "$0")" && pwd)/desktop.sh"
export QT_QPA_PLATFORM=wayland
rm -rf "$artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
# Under LeakSanitizer this run alone also lets the clipboard keep the
# chart's copy (lsan-wayland-clipboard.supp says why).
if [[ ${LSAN_OPTIONS:-} =~ (^|:)suppressions=([^:]+) ]]; then
  cat "${BASH_REMATCH[2]}" "$(dirname "$0")/../sanitizers/lsan-wayland-clipboard.supp" \
    >"$work/lsan.supp"
  LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[2]}/suppressions=$work/lsan.supp}
  export LSAN_OPTIONS
fi
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
step=0
fail() {
  echo "FAIL at step $step: $*" >&2
  shot failure || true
  exit 1
}
# A screenshot of weston's screen, numbered in road order.
shot() {
  step=$((step + 1))
  screenshot "$(printf '%s/%02d-%s.png' "$artifacts" "$step" "$1")"
}

background='#204060'  # weston's, as weston_screen.sh sets it
cover=()              # more to paint over, as -draw arguments
# Sets the variables named $1X, $1Y, $1WIDTH and $1HEIGHT to the box round
# every pixel of a fresh screenshot that is of the colour $2, or with $2
# "-", of any colour but the background.  False if there are none.  The
# pointer, which weston draws into its screen, is moved into the bottom
# right corner first, and the corner is painted over.
box_of() {
  input mousemove 1279 1023
  sleep 0.1
  local recolour=(-fill "$background" -draw 'rectangle 1270,1010 1279,1023' "${cover[@]}")
  [[ $2 == - ]] || recolour+=(+opaque "$2")
  local box
  box=$(import -window root png:- |
    convert png:- "${recolour[@]}" -bordercolor "$background" -border 1 -format '%@' info:) ||
    return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  ((BASH_REMATCH[1] > 0 && BASH_REMATCH[1] < 1282)) || return 1
  eval "${1}WIDTH=${BASH_REMATCH[1]} ${1}HEIGHT=${BASH_REMATCH[2]}"
  eval "${1}X=$((BASH_REMATCH[3] - 1)) ${1}Y=$((BASH_REMATCH[4] - 1))"
}
# Whether the screen shows only the main window, $1 x $2 with its title
# bar, standing where it stood at start.
main_is() {
  box_of OUTER_ - && ((OUTER_X == MAIN_X && OUTER_Y == MAIN_Y)) &&
    ((OUTER_WIDTH == $1 && OUTER_HEIGHT == $2))
}

# What the program's protocol log tells.  Qt makes a popup's surface anew
# each time a menu shows and destroys it when the menu closes.
log=$work/wayland.log
popup_shown() {
  (($(grep -c 'get_popup(new id' "$log") > $(grep -cE ' -> xdg_popup@[0-9]+\.destroy\(' "$log")))
}
# The caption of the window that has the keyboard: the surface it entered
# last, the top-level window made of that surface, the caption set last.
focused() {
  local surface xdg toplevel
  surface=$(grep -E 'wl_keyboard@[0-9]+\.(enter|leave)\(' "$log" | tail -n 1 |
    sed -n 's/.*\.enter([0-9]*, wl_surface@\([0-9]*\),.*/\1/p')
  [[ -n $surface ]] || return 0
  xdg=$(grep -E "get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@$surface\)" "$log" |
    tail -n 1 | sed 's/.*new id xdg_surface@\([0-9]*\),.*/\1/')
  [[ -n $xdg ]] || return 0
  toplevel=$(grep -E "xdg_surface@$xdg\.get_toplevel\(new id" "$log" | tail -n 1 |
    sed 's/.*new id xdg_toplevel@\([0-9]*\)).*/\1/')
  [[ -n $toplevel ]] || return 0
  grep -E "xdg_toplevel@$toplevel\.set_title\(" "$log" | tail -n 1 |
    sed 's/.*set_title("\(.*\)")$/\1/'
}
has_keyboard() { [[ $(focused) == "$1" ]]; }
# Clicks the menu title $1 pixels right of the settings panel's left edge
# and returns once the menu shows, without a menu still closing from the
# step before.  The main window has the keyboard first: weston gives it
# back a while after another window has closed, or, after another
# program's, not at all, and a click on its title bar then gives it.
open_menu() {
  wait_for 10 eval '! popup_shown' || return 1
  if ! wait_for 5 has_keyboard "$caption"; then
    input mousemove $((MAIN_X + 200)) $((MAIN_Y + 10)) click 1
    wait_for 10 has_keyboard "$caption" || return 1
  fi
  input mousemove $((PANEL_X + $1)) $((PANEL_Y - 10)) click 1
  wait_for 10 popup_shown || return 1
  sleep 0.3  # mapped is not yet painted and grabbing the keyboard
}
# Presses Right in an open menu of the menu bar and returns once the menu
# to the right of it shows, on a popup surface made anew.
next_menu() {
  local made
  made=$(grep -c 'get_popup(new id' "$log")
  keys Right
  wait_for 10 eval '(($(grep -c "get_popup(new id" "$log") > made)) && popup_shown' || return 1
  sleep 0.3
}
# Types a full path into the file dialog captioned $1 and accepts it; a
# Return that the dialog's list was not ready for is given again.
answer_dialog() {
  wait_for 30 has_keyboard "$1" || fail "no dialog \"$1\" with the keyboard"
  sleep 0.3
  input type --delay 10 "$2"
  sleep 0.3
  shot "$3"
  local tries
  for ((tries = 0; tries < 4; tries++)); do
    keys Return
    wait_for 5 eval '! has_keyboard "$1"' && return 0
  done
  fail "dialog \"$1\" still open"
}
works_in() { [[ $(readlink "/proc/$program_pid/cwd") == "$1" ]]; }

mkdir -p "$work/start" "$work/typed" "$work/dropped"
cp "$fixtures/lsq/syn13_exact_poly_deg3.txt" "$work/typed/sample.txt"
cp "$work/typed/sample.txt" "$work/dropped/sample.txt"
cd "$work/start"
WAYLAND_DEBUG=client "$program" >"$artifacts/program.log" 2>"$log" &
program_pid=$!
pids+=("$program_pid")
caption='Corvan.exe   V1.0'

# 1. At start.  weston may not yet have drawn the pointer in its corner.
wait_for 30 has_keyboard "$caption" || fail "no main window with the keyboard"
wait_for 10 eval 'box_of MAIN_ - && ((MAIN_WIDTH == 400 && MAIN_HEIGHT == 145))' ||
  fail "the window is ${MAIN_WIDTH:-?}x${MAIN_HEIGHT:-?} at start, title bar included"
shot start
# The icon in Qt's title bar, 30 pixels high, has the panel's yellow too.
cover=(-draw "rectangle $MAIN_X,$MAIN_Y $((MAIN_X + MAIN_WIDTH)),$((MAIN_Y + 30))")
box_of PANEL_ '#FFFFE1' || fail "no settings panel"
cover=()
echo "window ${MAIN_WIDTH}x$MAIN_HEIGHT at start, title bar included"

# 2. "文件" > "打开数据文件", the open dialog; then "帮助" > "关于".
open_menu 15 || fail "the 文件 menu did not open"
keys Down Return
answer_dialog '打开数据源' "$work/typed/sample.txt" open-dialog
wait_for 10 works_in "$work/typed" || fail "the file chosen was not opened"
wait_for 10 main_is 400 145 || fail "the window is ${OUTER_WIDTH}x$OUTER_HEIGHT after the open"
shot opened
open_menu 55 || fail "the 帮助 menu did not open"
keys Down Return
wait_for 30 has_keyboard '关于' || fail "no About box"
sleep 0.3
shot about
keys Return
wait_for 10 has_keyboard "$caption" || fail "the About box stays"

# 3. A drop from another Wayland program onto the highest-power edit.
"$drag_source" "$work/dropped/sample.txt" >"$work/dragged" 2>"$artifacts/drag-source.log" &
pids+=($!)
# The drag source fills its window with one colour of its own.
wait_for 30 box_of SOURCE_ '#FF00FF' || fail "no drag source on the screen"
shot drag-source
input mousemove $((SOURCE_X + 60)) $((SOURCE_Y + 40)) mousedown 1
to_x=$((PANEL_X + 260)) to_y=$((PANEL_Y + 30))
for ((i = 1; i <= 10; i++)); do
  input mousemove $((SOURCE_X + 60 + (to_x - SOURCE_X - 60) * i / 10)) \
    $((SOURCE_Y + 40 + (to_y - SOURCE_Y - 40) * i / 10))
  sleep 0.1
done
sleep 0.3
input mouseup 1
wait_for 20 test -s "$work/dragged" || fail "the drag never ended"
[[ $(head -n 1 "$work/dragged") == dropped ]] || fail "the drag ended $(head -n 1 "$work/dragged")"
wait_for 10 works_in "$work/dropped" || fail "the dropped file was not opened"
kill "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true
unset 'pids[-1]'

# "文件" > "拟合并导出数据" > "多项式拟合", then "文件" > "绘图".
open_menu 15 || fail "the 文件 menu did not open for the fit"
keys Down Down Right Return
wait_for 10 test -s "$work/dropped/sample-Result.txt" || fail "no fit of the dropped file"
open_menu 15 || fail "the 文件 menu did not open for the draw"
keys Down Down Down Return
wait_for 10 main_is 400 450 || fail "the window is ${OUTER_WIDTH}x$OUTER_HEIGHT after the draw"
sleep 0.5  # the chart paints after the window grows
shot drawn

# 4. Ctrl+C on the chart; another program reads the clipboard.
# The reader waits until the clipboard offers anything.  A program built
# with the sanitizers may not yet hold the keyboard when the keys come, and
# then nothing was copied: the click and the keys are sent again, three
# times at most, while the clipboard stays empty.
copied=
for ((try = 0; try < 3; try++)); do
  input mousemove $((MAIN_X + 200)) $((MAIN_Y + 300)) click 1
  keys ctrl+c
  if timeout 10 "$reader" image/png "$artifacts/copied.png" >"$artifacts/targets.txt" \
    2>"$artifacts/reader.log"; then
    copied=1
    break
  fi
done
[[ -n $copied ]] || fail "the clipboard offers nothing"
grep -qx 'image/svg+xml' "$artifacts/targets.txt" || fail "no SVG on the clipboard"
size=$(identify -format '%wx%h' "$artifacts/copied.png") || fail "the copied PNG does not read"
width=${size%x*} height=${size#*x}
((width > 350 && width <= 400 && height > 280 && height <= 313)) ||
  fail "the copied chart is ${size}, not the chart's size"

# 5. "退出" > "退出".
open_menu 15 || fail "the 文件 menu did not open for the exit"
next_menu || fail "Right did not open the next menu"
next_menu || fail "Right did not open the last menu"
keys Return
wait_for 10 eval '! kill -0 "$program_pid" 2>/dev/null' || fail "still running after the exit command"
rc=0
wait "$program_pid" || rc=$?
unset 'pids[0]'
((rc == 0)) || fail "exit code $rc"
echo "opened, dropped, fitted, drawn, copied a ${size} chart and ended with exit code 0"
