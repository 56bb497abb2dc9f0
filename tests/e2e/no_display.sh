#!/usr/bin/env bash
# The program started where no X server answers ends at once with an error
# that says why: the display it could not reach, before Qt's own line about
# the platform plugin, which names no reason.
#   no_display.sh PROGRAM
set -euo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
ulimit -c 0
rc=0
env -u WAYLAND_DISPLAY DISPLAY=:64999 QT_QPA_PLATFORM=xcb timeout -k 5 60 "$program" 2>"$err" ||
  rc=$?
cat "$err"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
((rc != 0 && rc != 124 && rc != 137)) || fail "exit code $rc"
grep -q 'could not connect to display :64999' "$err" || fail "the display is not named"
grep -q 'no Qt platform plugin could be initialized' "$err" || fail "no fatal message"
[[ $(grep -n 'could not connect' "$err" | cut -d: -f1) -lt \
   $(grep -n 'no Qt platform plugin' "$err" | cut -d: -f1) ]] || fail "the reason comes after the failure"
echo "ended with exit code $rc, saying why"
