# Sourced by the e2e scripts, inside their virtual X server: the window
# manager they run under, the outer geometry of a window, and the steps
# that drive the main window.
#
# CORVAN_E2E_WM names the window manager: openbox, icewm, fluxbox or xfwm4
# (each frames every window with a caption and borders of its own; icewm and
# fluxbox keep a task bar at the bottom, xfwm4 runs in a session bus of its
# own); bare, empty or unset, the X server stays bare and a window is its own
# outer size.  weston-xwayland runs the program through the Xwayland of
# weston (weston_screen.sh), whose own window manager does not announce its
# frame: the outer size is then the client area's.  The window manager keeps
# its files in a home folder of its own, removed when it stops.
# CORVAN_E2E_SCALE=2 has Qt draw the program at twice the size
# (QT_SCALE_FACTOR); the sizes the steps look for are then in the screen's
# pixels, twice the window's own.

# xdotool reads the windows' UTF-8 captions through the locale's character
# set: in a shell without a locale (a fresh root's) no Chinese caption would
# ever match.
export LC_ALL=C.UTF-8

if [[ -n ${CORVAN_E2E_SCALE:-} ]]; then export QT_SCALE_FACTOR=$CORVAN_E2E_SCALE; fi
scale=${CORVAN_E2E_SCALE:-1}

wm_pid=
wm_own_log=
wm_home=
# Starts the window manager, if one is asked for, and returns once it has
# taken the screen (it announces itself on the root window).  Its messages
# go to the file $1 (default: a file of its own, shown if it fails and
# removed when it stops).
start_window_manager() {
  local command
  case "${CORVAN_E2E_WM:-}" in
    "" | bare | weston-*) return 0 ;;
    openbox) command=(openbox --sm-disable) ;;
    icewm) command=(icewm) ;;
    fluxbox) command=(fluxbox) ;;
    xfwm4) command=(dbus-run-session -- xfwm4 --compositor=off) ;;
    *) echo "unknown window manager \"$CORVAN_E2E_WM\"" >&2; return 1 ;;
  esac
  local log=${1:-}
  if [[ -z $log ]]; then
    wm_own_log=$(mktemp)
    log=$wm_own_log
  fi
  wm_home=$(mktemp -d)
  # fluxbox takes commands from fluxbox-remote, as from its window menu.
  mkdir "$wm_home/.fluxbox"
  echo 'session.screen0.allowRemoteActions: true' >"$wm_home/.fluxbox/init"
  # A process group of its own, which stop_window_manager ends whole: xfwm4's
  # session bus with it.
  setsid env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
    -u QT_SCALE_FACTOR HOME="$wm_home" "${command[@]}" >"$log" 2>&1 &
  wm_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return 0; fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the window manager $CORVAN_E2E_WM did not take the screen:" >&2
  cat "$log" >&2
  return 1
}

# A window manager still busy after five seconds (fluxbox was seen to hang
# on its way out under load) is killed.
stop_window_manager() {
  if [[ -n $wm_pid ]]; then
    kill -- -"$wm_pid" 2>/dev/null || true
    local i
    for ((i = 0; i < 50; i++)); do
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- -"$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=
  fi
  if [[ -n $wm_own_log ]]; then
    rm -f "$wm_own_log"
    wm_own_log=
  fi
  if [[ -n $wm_home ]]; then
    rm -rf "$wm_home"
    wm_home=
  fi
}

# Sets ${2}X, ${2}Y, ${2}WIDTH and ${2}HEIGHT to the place on the screen and
# the size of window $1's client area, without the frame.  (xdotool's
# getwindowgeometry counts the frame's offset twice under a window manager
# that puts the window into a frame window.)
client_geometry() {
  local info
  info=$(xwininfo -id "$1") || return 1
  eval "${2:-}X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
  eval "${2:-}Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
  eval "${2:-}WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")"
  eval "${2:-}HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")"
}

# Sets OUTER_X, OUTER_Y, OUTER_WIDTH and OUTER_HEIGHT to the place and size
# of window $1 with the frame the window manager drew round it
# (_NET_FRAME_EXTENTS: left, right, top, bottom), caption included.
outer_geometry() {
  local X Y WIDTH HEIGHT
  client_geometry "$1"
  local left=0 right=0 top=0 bottom=0 extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.*= *//p')
  if [[ -n $extents ]]; then
    IFS=', ' read -r left right top bottom <<<"$extents"
  fi
  OUTER_X=$((X - left))
  OUTER_Y=$((Y - top))
  OUTER_WIDTH=$((WIDTH + left + right))
  OUTER_HEIGHT=$((HEIGHT + top + bottom))
}

# Real mouse and keyboard input.  Under weston it goes to the X server that
# shows weston's screen, which passes it on as a seat's would.
input() { DISPLAY=${CORVAN_E2E_INPUT_DISPLAY:-$DISPLAY} xdotool "$@"; }
# A screenshot of the whole screen into the file $1; under weston of
# weston's screen, since Xwayland's root window shows nothing.
screenshot() { DISPLAY=${CORVAN_E2E_INPUT_DISPLAY:-$DISPLAY} import -window root "$1"; }

# Whether a window of the program (process $1) of the kind $2 is showing:
# TOOLTIP, POPUP_MENU, DROPDOWN_MENU (_NET_WM_WINDOW_TYPE_...).
kind_shown() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$2\b"; then
      return 0
    fi
  done
  return 1
}

tooltip_shown() { kind_shown "$1" TOOLTIP; }

# The windows of the program (process $1) that the window manager leaves
# alone and that show: its menus and tooltips.  (Qt marks a menu's window
# as a drop-down menu only the first time it shows, so kind_shown cannot
# find a menu opened again.)
popups() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    if xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      echo "$w"
    fi
  done
}
popup_shown() { [[ -n $(popups "$1") ]]; }
# Presses Right in an open menu of the menu bar and returns once the menu
# to the right of it shows in its place: each menu has a window of its own.
# Keys sent before it shows would reach the menu that is closing.  False if
# it never shows.
next_menu() {
  local owner before
  owner=$(xdotool getwindowpid "$main") || return 1
  before=$(popups "$owner")
  keys Right
  wait_for 10 eval 'now=$(popups "$owner") && [[ -n $now && $now != "$before" ]]' || return 1
  sleep 0.2
}

# What the scripts that drive the main window share.  They set main to the
# main window's id.

# Polls a condition (a shell command) every 0.1 s for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local i
  for ((i = 0; i < seconds * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# The id of the visible window whose caption is exactly $1.
# A sanitizer build under a window manager, beside another X test, was seen
# to take over ten seconds to show the About box, hence the generous wait;
# a window that does show ends it at once.
# Each look is a search of its own: xdotool ends with an X error when a
# window it is reading goes away meanwhile, as a menu does when the item
# that opens a dialog is chosen, and one long search would end with it.
find_window() {
  local i id
  for ((i = 0; i < 300; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Whether no visible window is captioned exactly $1.  A search that ended
# with an X error has not looked at every window: not gone yet.
gone() {
  local found
  found=$(xdotool search --onlyvisible --name "^$1\$" 2>&1) || true
  [[ -z $found ]]
}
# Gives window $1 the keyboard and returns once the X server says it has
# it, so that the keys sent next reach that window: a dialog that has only
# just been mapped may not have it yet, and keys that reach the main window
# while a modal dialog blocks it are dropped.  False if it never has it.
# weston gives a new window the keyboard itself and takes no orders for it.
take_focus() {
  local i
  for ((i = 0; i < 50; i++)); do
    [[ -n ${CORVAN_E2E_INPUT_DISPLAY:-} ]] || xdotool windowfocus --sync "$1" 2>/dev/null || true
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
# Waits for the About box, closes it with its button and returns once it
# is gone.  False if it never showed or never went.
close_about_box() {
  local about ABOUT_X ABOUT_Y ABOUT_WIDTH ABOUT_HEIGHT
  about=$(find_window '关于') || return 1
  client_geometry "$about" ABOUT_ || return 1
  input mousemove $((ABOUT_X + 205 * scale)) $((ABOUT_Y + 92 * scale)) click 1
  wait_for 10 gone '关于'
}
# X, Y, WIDTH, HEIGHT: the main window's client area, where the clicks go.
geometry() { client_geometry "$main"; }
# Whether $1 is $2 within $3.
near() { (($1 - $2 <= $3 && $2 - $1 <= $3)); }
# Whether the main window's outer size, frame included, is $1 x $2 of the
# window's own pixels.  Scaled, a window is a whole number of its own
# pixels, and a frame an odd number of the screen's pixels thick leaves it
# one screen pixel off.
has_size() {
  outer_geometry "$main"
  WIDTH=$OUTER_WIDTH HEIGHT=$OUTER_HEIGHT
  near "$OUTER_WIDTH" $(($1 * scale)) $((scale - 1)) &&
    near "$OUTER_HEIGHT" $(($2 * scale)) $((scale - 1))
}
# Whether the main window, frame included, is in the middle of the screen
# (scaled: within one of the window's own pixels).
centred() {
  outer_geometry "$main"
  near "$OUTER_X" $(((1280 - OUTER_WIDTH) / 2)) $((scale - 1)) &&
    near "$OUTER_Y" $(((1024 - OUTER_HEIGHT) / 2)) $((scale - 1))
}
# Whether the window manager says the main window is the active one.
main_active() {
  local active
  active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # //p')
  [[ -n $active ]] && (($(printf '%d' "$active") == main))
}
# Key presses are paced so that each reaches the menu or submenu that the
# one before it opened.
keys() { input key --delay 120 "$@"; }
# Clicks button $3 at ($1, $2) in the main window's client area, which
# opens a menu, and returns once the menu shows: a program built with the
# sanitizers opens it slowly, and keys sent before it shows are lost (or,
# when a Down reaches the bar first, open the menu with its first item
# marked and leave the Return behind).  A menu still closing from the step
# before would pass for the new one, so the click waits until none shows.
# False if no menu showed.
open_popup() {
  geometry
  local owner
  owner=$(xdotool getwindowpid "$main") || return 1
  wait_for 10 eval '! popup_shown "$owner"' || { echo "a menu stayed open" >&2; return 1; }
  # weston makes the main window active again only a while after another
  # window has closed, and Qt closes the menus of a window made active.
  # And weston's window manager places the window without a word to the
  # program, which learns where it stands as the pointer comes in: a
  # user's click comes a moment after the pointer, not in the same breath.
  if [[ ${CORVAN_E2E_WM:-} == weston-* ]]; then
    wait_for 10 main_active || { echo "weston never made the window active" >&2; return 1; }
    input mousemove $((X + $1 * scale)) $((Y + $2 * scale))
    sleep 0.5
  fi
  input mousemove $((X + $1 * scale)) $((Y + $2 * scale)) click "$3"
  wait_for 30 popup_shown "$owner" || { echo "no menu showed after the click" >&2; return 1; }
  popup_by "$owner" $((X + $1 * scale)) $((Y + $2 * scale))
  # Mapped is not yet grabbing the keyboard.
  sleep 0.2
}
# Fails unless a popup of process $1 shows by the point ($2, $3) on the
# screen, where it was asked for: within 40 pixels of its edges (a menu
# with no room below opens upwards).  Qt places a menu by where it believes
# the window stands, which a window manager that places windows without
# saying so (weston's) can make untrue.
popup_by() {
  local w x y width height reach=$((40 * scale))
  for w in $(popups "$1"); do
    read -r x y width height < <(xwininfo -id "$w" 2>/dev/null | awk '
      /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }') || continue
    if (($2 >= x - reach && $2 <= x + width + reach && $3 >= y - reach && $3 <= y + height + reach)); then
      return 0
    fi
  done
  fail "the menu opened away from the click at $2,$3 (window at $X,$Y): $(for w in $(popups "$1"); do
    xwininfo -id "$w" | awk '/Absolute upper-left/ { printf "%s ", $NF }'; done)"
}
# Opens a menu of the menu bar with a click on its title, $1 pixels from
# the client area's left edge.
open_menu() { open_popup "$1" 10 1; }
open_file_menu() { open_menu 15 || fail "the 文件 menu did not open"; }
open_help_menu() { open_menu 55 || fail "the 帮助 menu did not open"; }
