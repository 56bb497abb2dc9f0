#!/bin/sh
# Times a draw of the chart plus its render to PNG beside matplotlib for the
# same three series, and prints both with their ratio.
#   bench/draw/run.sh [BUILD_DIR] [COUNTS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
counts=${*:-10000 100000 1000000}

cmake --build "$build" --target bench_draw -j2 >/dev/null
ours=$(mktemp)
theirs=$(mktemp)
trap 'rm -f "$ours" "$theirs"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/bench_draw" $counts >"$ours" 2>/dev/null
/usr/bin/python3 "$here/mpl_draw.py" $counts >"$theirs"

/usr/bin/python3 - "$ours" "$theirs" <<'PY'
import sys
ours = {int(l.split()[0]): [float(v) for v in l.split()[1:]] for l in open(sys.argv[1])}
theirs = {int(l.split()[0]): float(l.split()[1]) for l in open(sys.argv[2])}
print("Chart draw + PNG render (800x600), milliseconds; chart renders both views")
print("%9s %8s %8s %9s %9s %10s %9s %8s" % ("points", "assess", "fill", "png(2)", "draw+png",
                                             "matplotlib", "ratio", "resize"))
for n in sorted(ours):
    assess, fill, png, resize = ours[n]
    total = fill + png
    peer = theirs[n]
    print("%9d %8.1f %8.1f %9.1f %9.1f %10.1f %8.1fx %8.1f" % (
        n, assess, fill, png, total, peer, peer / total, resize))
print("ratio = matplotlib / (fill + png): how many times faster the chart is")
PY
