#!/usr/bin/env bash
# Runs a window test program on a virtual X server of 1280x1024 through
# Qt's X11 platform, under the window manager CORVAN_E2E_WM names (see
# desktop.sh) or bare, and passes on its exit code.
#   on_desktop.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [[ "${1:-}" != "--inside" ]]; then
  exec timeout -k 5 250 "$(dirname "$0")/virtual_screen.sh" \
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
