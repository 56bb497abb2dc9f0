#!/usr/bin/env bash
# Runs a command on weston, the Wayland compositor, and passes on the
# command's exit code.  weston shows its screen of 1280x1024 as a window on
# a virtual X server of its own (virtual_screen.sh), whose real input
# (XTEST) it takes as its mouse and keyboard; its window fills the virtual
# screen, so a point on the one is the same point on the other.
#   weston_screen.sh xwayland|wayland COMMAND [ARGUMENTS...]
#
# The command gets WAYLAND_DISPLAY, weston's socket, and
# CORVAN_E2E_INPUT_DISPLAY, the virtual X server: the mouse and the keys go
# there, and so does a screenshot of weston's screen.  With xwayland its
# DISPLAY is weston's Xwayland server, where X11 programs run under
# weston's own window manager; with wayland DISPLAY is the virtual X
# server too.
#
# All runs in a /tmp of its own (a mount namespace): weston's Xwayland takes
# the first display number that is free in /tmp and would otherwise race
# with the X servers of tests running beside it.  Only the folders of /tmp
# that the command is given (and this script's own) are shared.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

case "${1:-}" in
  --private)
    shift
    # The tree under test and the files the command is given may lie in
    # /tmp themselves (a clone there): their top folders are put back into
    # the new /tmp, seen through the old one, so that only what the X
    # servers keep in /tmp is private.
    exec {old}</tmp
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    for path in "$here" "$@"; do
      [[ $path == /tmp/?* ]] || continue
      top=${path#/tmp/}
      top=${top%%/*}
      seen=/proc/$$/fd/$old/$top
      [[ -e /tmp/$top || ! -e $seen ]] && continue
      if [[ -d $seen ]]; then mkdir "/tmp/$top"; else : >"/tmp/$top"; fi
      # Not canonicalised: the path through the old /tmp must stay as it is.
      mount --no-canonicalize --bind "$seen" "/tmp/$top"
    done
    exec {old}<&-
    exec env CORVAN_E2E_WESTON_SCREEN=1 "$here/virtual_screen.sh" "$0" --on-screen "$@"
    ;;
  --on-screen) shift ;;
  *)
    # Only root may make a mount namespace; anyone else may as the root of
    # a user namespace of their own.
    ns=(unshare -m)
    [[ $(id -u) == 0 ]] || ns=(unshare -r -m)
    exec "${ns[@]}" "$0" --private "$@"
    ;;
esac

mode=$1
shift
case "$mode" in
  xwayland | wayland) ;;
  *) echo "weston_screen.sh: unknown mode \"$mode\"" >&2; exit 2 ;;
esac

runtime=$(mktemp -d)  # 0700, as weston asks of XDG_RUNTIME_DIR
log=$runtime/weston.log
# No panel and a plain background: a screenshot then shows the windows on
# one colour and nothing else.  No animations: a window that has closed is
# gone from the screen at once.  No on-screen keyboard, no idle lock.
cat >"$runtime/weston.ini" <<'EOF'
[shell]
panel-position=none
background-color=0xff204060
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
EOF
weston_pid=
stop_weston() {
  if [[ -n $weston_pid ]]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap stop_weston EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

extra=()
[[ $mode == xwayland ]] && extra=(--xwayland)
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --width=1280 --height=1024 \
  --use-pixman --idle-time=0 --socket=corvan --config="$runtime/weston.ini" \
  --log="$log" "${extra[@]}" >/dev/null 2>&1 &
weston_pid=$!

failed() {
  echo "weston_screen.sh: $*; weston's log:" >&2
  cat "$log" >&2 2>/dev/null || true
  exit 1
}
ready() {
  kill -0 "$weston_pid" 2>/dev/null || failed "weston ended"
  [[ -S $runtime/corvan ]] && xwininfo -root -children 2>/dev/null | grep -q 'Weston Compositor'
}
for ((i = 0; i < 100; i++)); do
  ready && break
  sleep 0.1
done
ready || failed "weston did not start"

# weston moves its pointer by how far the X server's moves, from where it
# stood when weston started, not to where it is; and it may miss the moves
# of its first moments.  A move to the top left corner, far enough to take
# weston's pointer there from anywhere, makes the two the same.  weston
# has taken the pointer once it draws it where the pointer is: on the
# empty screen the pointer is all that is not background.
pointer_taken() {
  local x=$((600 + RANDOM % 40)) box
  xdotool mousemove 1279 1023 sleep 0.1 mousemove 0 0 sleep 0.1 mousemove "$x" 500
  sleep 0.1
  box=$(import -window root png:- | convert png:- -bordercolor '#204060' -border 1 -format '%@' info:)
  [[ $box =~ ^[0-9]+x[0-9]+\+([0-9]+)\+([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] > x - 10 && BASH_REMATCH[1] < x + 10 && BASH_REMATCH[2] > 490))
}
for ((i = 0; i < 50; i++)); do
  pointer_taken && break
done
pointer_taken || failed "weston does not follow the pointer"

export CORVAN_E2E_INPUT_DISPLAY=$DISPLAY
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=corvan
if [[ $mode == xwayland ]]; then
  # weston starts its Xwayland when the first X11 program connects; the
  # display number it listens on is in its log at once.
  number=
  for ((i = 0; i < 100; i++)); do
    number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$log" | head -n 1)
    [[ -n $number ]] && break
    sleep 0.1
  done
  [[ -n $number ]] || failed "weston's Xwayland takes no connections"
  export DISPLAY=:$number
  # The first connection starts the server; then weston's window manager
  # announces itself on its root window.
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    failed "weston's window manager did not take the Xwayland screen"
fi

rc=0
"$@" || rc=$?
if ((rc != 0)); then
  echo "weston_screen.sh: weston's log:" >&2
  cat "$log" >&2
fi
exit "$rc"
