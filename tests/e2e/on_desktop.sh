#!/usr/bin/env bash
# Runs a window test program on a virtual X server of 1280x1024 through
# Qt's X11 platform, under the window manager CORVAN_E2E_WM names (see
# desktop.sh) or bare, and passes on its exit code.
#   on_desktop.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [[ "${1:-}" != "--inside" ]]; then
  # The search for a free server number starts at a random one: tests run
  # side by side could otherwise both take the first free number.
  exec timeout -k 5 250 xvfb-run -a -n $((100 + RANDOM % 900)) -s "-screen 0 1280x1024x24" \
    "$0" --inside "$@"
fi
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
trap stop_window_manager EXIT
start_window_manager
rc=0
QT_QPA_PLATFORM=xcb "$@" || rc=$?
exit "$rc"
