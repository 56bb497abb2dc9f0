#!/usr/bin/env bash
# Sets up what is missing, builds in Release and starts Corvan.  Without a
# display the window opens inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/bin/corvan
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/corvan
fi
