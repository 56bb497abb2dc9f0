#!/usr/bin/env bash
# A file dragged from another program and dropped on the real window, and
# the drawn chart copied with Ctrl+C, on a virtual X server with real input:
#   1. two files dragged onto the window are refused (nothing opens);
#   2. one data file dropped on the highest-power edit opens it: the fit
#      and draw commands then work on it and the window grows to its chart;
#   3. a click on the chart and Ctrl+C put the chart on the clipboard,
#      which offers it as PNG (at the chart's size) and as SVG.
#   drop_and_copy.sh PROGRAM DRAG_SOURCE FIXTURES ARTIFACTS
set -euo pipefail
if [[ "${5:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/virtual_screen.sh" \
    "$0" "$@" --inside
fi
program=$1 source=$2 fixtures=$3 artifacts=$4
source "$(cd "$(dirname "$0")" && pwd)/desktop.sh"
export QT_QPA_PLATFORM=xcb
rm -rf "$artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  screenshot "$artifacts/failure.png" 2>/dev/null || true
  exit 1
}
# Presses on the drag source, moves in steps onto the point ($1, $2) and
# lets go there, as a hand on a mouse does.  The drag source stands where
# the window manager put it.
drag_to() {
  local i from_X from_Y from_WIDTH from_HEIGHT
  client_geometry "$(find_window 'drag source')" from_ || fail "no drag source"
  from_X=$((from_X + 60)) from_Y=$((from_Y + 40))
  input mousemove $from_X $from_Y mousedown 1
  for ((i = 1; i <= 10; i++)); do
    input mousemove $((from_X + ($1 - from_X) * i / 10)) $((from_Y + ($2 - from_Y) * i / 10))
    sleep 0.1
  done
  sleep 0.3
  input mouseup 1
}
# Starts the drag source for the files named, its verdict in $artifacts/$1.
source_log=
start_source() {
  source_log=$artifacts/$1
  shift
  "$source" "$@" >"$source_log" 2>>"$artifacts/source-errors.log" &
  pids+=($!)
  find_window 'drag source' >/dev/null || fail "no drag source"
}
# Waits until the drag has ended, as the drag source says, and checks that
# the target took the files or not: $1 is "dropped" or "refused".
drag_ended() {
  wait_for 20 test -s "$source_log" || fail "the drag never ended"
  [[ $(head -n 1 "$source_log") == "$1" ]] ||
    fail "the drag ended \"$(head -n 1 "$source_log")\", not \"$1\""
}
stop_source() {
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
}
# Whether the program's working folder is $1: the open command moves it to
# the data file's folder.
works_in() { [[ $(readlink "/proc/$program_pid/cwd") == "$1" ]]; }

cp "$fixtures/lsq/syn13_exact_poly_deg3.txt" "$work/sample.txt"
cp "$work/sample.txt" "$work/other.txt"
# Started in a folder of its own, so that the open the drop asks for shows
# in where the program works.
mkdir "$work/start"
cd "$work/start"
"$program" >"$artifacts/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
main=$(find_window 'Corvan\.exe   V1\.0') || fail "no main window"
wait_for 10 has_size 400 145 || fail "window is ${WIDTH}x$HEIGHT at start"

# 1. Two files: refused, so nothing is opened.  With no data the fit
#    submenu and the draw item are greyed, and the keys skip them: Down
#    Down comes back to the open item, Right moves on to the help menu and
#    Return opens the About box.  Had the drop opened a file, the same keys
#    would have fitted it.
start_source source-two-files.log "$work/sample.txt" "$work/other.txt"
geometry
drag_to $((X + 260)) $((Y + 52))
drag_ended refused
stop_source
works_in "$work/start" || fail "a file was opened after two files were dropped"
screenshot "$artifacts/1-two-files.png"
open_file_menu
keys Down Down Right Return
close_about_box || fail "no About box: the fit item was not greyed after two files were dropped"
[[ ! -e $work/sample-Result.txt ]] || fail "a fit ran after two files were dropped"

# 2. One file, dropped on the highest-power edit.
start_source source-one-file.log "$work/sample.txt"
geometry
drag_to $((X + 260)) $((Y + 52))
drag_ended dropped
wait_for 10 works_in "$work" || fail "the dropped file was not opened"
stop_source
screenshot "$artifacts/2-dropped.png"
open_file_menu
keys Down Down Right Return
wait_for 10 test -s "$work/sample-Result.txt" || fail "no fit after the drop"
open_file_menu
keys Down Down Down Return
wait_for 10 has_size 400 450 || fail "window is ${WIDTH}x$HEIGHT after the draw"
sleep 0.5  # for the screenshot: the chart paints after the window grows
screenshot "$artifacts/3-drawn.png"

# 3. Click the chart, Ctrl+C; the clipboard offers PNG and SVG.
geometry
input mousemove $((X + 200)) $((Y + HEIGHT - 150)) click 1
input key ctrl+c
# The program takes the clipboard once it has handled the keys.
offers_png() {
  targets=$(timeout 2 xclip -selection clipboard -t TARGETS -o 2>/dev/null) &&
    grep -qx 'image/png' <<<"$targets"
}
targets=
wait_for 10 offers_png || fail "no image/png on the clipboard: $targets"
echo "$targets" >"$artifacts/targets.txt"
grep -qx 'image/svg+xml' <<<"$targets" || fail "no image/svg+xml on the clipboard: $targets"
timeout 10 xclip -selection clipboard -t image/png -o >"$artifacts/copied.png"
timeout 10 xclip -selection clipboard -t image/svg+xml -o >"$artifacts/copied.svg"
size=$(identify -format '%wx%h' "$artifacts/copied.png") || fail "the copied PNG does not read"
width=${size%x*} height=${size#*x}
((width > 350 && width <= 400 && height > 280 && height <= 313)) ||
  fail "the copied chart is ${size}, not the chart's size"
grep -q '<svg' "$artifacts/copied.svg" || fail "the copied SVG is no SVG"
echo "dropped, fitted, drawn and copied a ${size} chart"
