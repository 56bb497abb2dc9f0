#!/usr/bin/env bash
# The main window and the About box keep their fixed sizes under the
# window manager CORVAN_E2E_WM names (desktop.sh): their Motif hints offer
# neither resizing nor maximising (nor minimising, for the box), the
# minimum and maximum sizes are equal, and a request to maximise them, as
# a task bar sends it and as fluxbox's window menu carries it out, leaves
# them as they were.  Set CORVAN_E2E_SHOT=FILE.png to keep a screenshot.
#   fixed_size.sh PROGRAM ASK_MAXIMISE
set -euo pipefail
if [[ "${3:-}" != "--inside" ]]; then
  exec timeout -k 5 100 "$(dirname "$0")/virtual_screen.sh" "$0" "$@" --inside
fi
program=$1 ask_maximise=$2
source "$(cd "$(dirname "$0")" && pwd)/desktop.sh"
export QT_QPA_PLATFORM=xcb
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

# The Motif hints' functions and decorations of window $1 hold none of the
# bits $2 and $3; its WM_NORMAL_HINTS minimum and maximum sizes are equal.
hints_forbid() {
  local motif functions decorations
  motif=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^.*= *//p')
  IFS=', ' read -r _ functions decorations _ <<<"$motif"
  [[ -n $decorations ]] || fail "no Motif hints on window $1"
  ((!(functions & $2))) || fail "window $1 allows the functions $functions"
  ((!(decorations & $3))) || fail "window $1 asks for the decorations $decorations"
  local sizes
  sizes=$(xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/^.*program specified m[a-z]*imum size: //p' | sort -u)
  [[ $(wc -l <<<"$sizes") == 1 && -n $sizes ]] || fail "window $1 has the minimum and maximum sizes $sizes"
}
# A window manager that lists the actions it allows on window $1 (openbox,
# fluxbox, xfwm4) allows neither resizing nor maximising.  (openbox 3.6
# still draws a maximise button wherever a minimise button stands before
# it in the title bar, which does nothing; and it never takes minimising
# away for the Motif hints' sake.)
wm_allows_no_resize() {
  local actions
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
  [[ $actions == *"not found"* || $actions == *"no such atom"* ]] && return 0
  [[ $actions != *_NET_WM_ACTION_RESIZE* && $actions != *_NET_WM_ACTION_MAXIMIZE* ]] ||
    fail "the window manager allows on window $1: $actions"
}
# Resize 0x2 and maximise 0x10 among the functions; the resize handles
# 0x4 and the maximise button 0x40 among the decorations.
readonly RESIZE_OR_MAXIMISE=$((0x12)) HANDLES_OR_MAXIMISE_BUTTON=$((0x44))
readonly MINIMISE=$((0x8)) MINIMISE_BUTTON=$((0x20))

# Window $1's outer size and place, for a failure's message.
outer_size() {
  outer_geometry "$1"
  echo "${OUTER_WIDTH}x$OUTER_HEIGHT at $OUTER_X,$OUTER_Y"
}
# Asks the window manager to maximise window $1 in each way it takes, one
# at a time (under fluxbox also in one direction only), and after each
# gives it time to carry that out and waits for the check $2 to hold.
# (fluxbox does maximise, whatever the window's hints say, and the program
# takes the maximise back: the check waits for the size to settle.)
try_to_maximise() {
  "$ask_maximise" "$1" || fail "could not ask to maximise window $1"
  sleep 1
  wait_for 10 "$2" || fail "window $1 changed after the request to maximise: $(outer_size "$1")"
  if [[ ${CORVAN_E2E_WM:-} == fluxbox ]]; then
    local command frame moves xev_pid
    frame=$(xwininfo -children -id "$1" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    for command in Maximize MaximizeVertical MaximizeHorizontal; do
      take_focus "$1" || fail "window $1 never had the keyboard"
      moves=$(mktemp)
      stdbuf -oL xev -id "$frame" -event structure >"$moves" 2>&1 &
      xev_pid=$!
      sleep 0.3
      fluxbox-remote "$command" >/dev/null || fail "fluxbox took no command $command"
      sleep 1
      wait_for 10 "$2" || fail "window $1 changed after fluxbox's $command: $(outer_size "$1")"
      kill "$xev_pid"
      wait "$xev_pid" 2>/dev/null || true
      stood_only_at_last_place "$moves" ||
        fail "window $1 (frame $frame) stood elsewhere at its size after $command: $(cat "$moves")"
      rm -f "$moves"
    done
  fi
}
# Whether the frame, in the ConfigureNotify events xev wrote to file $1,
# stood at the size of the last of them only at that last place: a window
# that went back to its place by way of the screen's corner (a placement
# by the maximised frame, carrying the maximised place) fails, even when
# it ends well.
stood_only_at_last_place() {
  local -a lines
  mapfile -t lines < <(sed -n 's/.*(\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\)), width \([0-9]*\), height \([0-9]*\),.*/\1 \2 \3 \4/p' "$1")
  ((${#lines[@]} > 0)) || return 1
  local last=${lines[-1]} line
  for line in "${lines[@]}"; do
    [[ ${line#* * } != "${last#* * }" || $line == "$last" ]] || return 1
  done
}

"$program" &
pid=$!
main=$(find_window 'Corvan\.exe   V1\.0') || fail "no main window"
wait_for 10 has_size 400 145 || fail "window is ${WIDTH}x$HEIGHT at start"
wait_for 10 centred || fail "window at $OUTER_X,$OUTER_Y at start, not centred"
hints_forbid "$main" $RESIZE_OR_MAXIMISE $HANDLES_OR_MAXIMISE_BUTTON
wm_allows_no_resize "$main"
# fluxbox carries a maximise out before the program takes it back: the
# window must be back at its size and where it stood, not in the corner
# the maximise put it in, nor in the place the program gave it at start
# (so there the user moves it first).
if [[ ${CORVAN_E2E_WM:-} == fluxbox ]]; then
  xdotool windowmove "$main" 100 200
  moved() { outer_geometry "$main" && ((OUTER_X < 200 && OUTER_Y < 300)); }
  wait_for 10 moved || fail "the window manager did not move the window: $(outer_size "$main")"
fi
outer_geometry "$main"
kept_x=$OUTER_X kept_y=$OUTER_Y
main_kept() { has_size 400 145 && outer_geometry "$main" && ((OUTER_X == kept_x && OUTER_Y == kept_y)); }
try_to_maximise "$main" main_kept
echo "main window stays ${OUTER_WIDTH}x$OUTER_HEIGHT at $OUTER_X,$OUTER_Y"

# "帮助" > "关于": the box, which may not be minimised either.
open_help_menu
keys Down Return
about=$(find_window '关于') || fail "no About box"
client_geometry "$about" BEFORE_
hints_forbid "$about" $((RESIZE_OR_MAXIMISE | MINIMISE)) \
  $((HANDLES_OR_MAXIMISE_BUTTON | MINIMISE_BUTTON))
wm_allows_no_resize "$about"
about_kept() {
  client_geometry "$about" AFTER_
  [[ "${AFTER_WIDTH}x$AFTER_HEIGHT" == "${BEFORE_WIDTH}x$BEFORE_HEIGHT" ]]
}
try_to_maximise "$about" about_kept
if [[ -n "${CORVAN_E2E_SHOT:-}" ]]; then screenshot "$CORVAN_E2E_SHOT"; fi
close_about_box || fail "the About box stays open"
echo "About box stays ${AFTER_WIDTH}x$AFTER_HEIGHT"
