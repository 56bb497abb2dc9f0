#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, a screen of 1280x1024 in
# 24-bit colour, and passes on the command's exit code.
#   virtual_screen.sh COMMAND [ARGUMENTS...]
#
# The server picks a free display number itself and tells it once it takes
# connections (-displayfd): tests started side by side cannot race for a
# number, and no folder of cookies is needed that something else could
# tidy away.  It never resets: on a bare screen no client may be connected
# for a moment between two short looks (xdotool, xprop), and a server that
# resets then drops a program that is connecting during the reset.  If the
# command fails, the server's own messages follow, and
# whether the server was still running, so that a display lost underneath
# a test is told apart from a program that failed on a working one.
set -euo pipefail

# No session bus: without one, the first Qt program on the screen would
# start one through the X server and note its address under HOME.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# Under weston the screen is weston's, shown on a server of this kind.
if [[ ${CORVAN_E2E_WM:-} == weston-xwayland && -z ${CORVAN_E2E_WESTON_SCREEN:-} ]]; then
  exec "$(dirname "$0")/weston_screen.sh" xwayland "$@"
fi

log=$(mktemp)
server=
stop_server() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

exec {numbers}< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x1024x24 2>"$log")
server=$!
number=
if ! read -r -t 30 -u "$numbers" number || [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "virtual_screen.sh: the virtual X server did not start:" >&2
  cat "$log" >&2
  exit 1
fi
exec {numbers}<&-

rc=0
DISPLAY=:$number "$@" || rc=$?
if ((rc != 0)); then
  if kill -0 "$server" 2>/dev/null; then
    echo "virtual_screen.sh: the X server :$number was still running; its messages:" >&2
  else
    echo "virtual_screen.sh: the X server :$number had ended; its messages:" >&2
  fi
  cat "$log" >&2
fi
exit "$rc"
