#!/usr/bin/env bash
# Speed and peak memory of AssessFit (degree 9) beside numpy evaluating the
# same polynomial and the residuals' standard deviation in float64, on the
# same points, for 10^6 and 10^7 points.
#
#   bench/assess/run.sh [BUILD_DIR]      (default: build)
#
# time: the best of 3 calls, the points already in memory.
# peak memory: the whole process's peak resident set (GNU time's %M).
# ratio: numpy's time over ours (above 1: ours is faster).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
cmake --build "$build" --target bench_assess bench_solver -j2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak() {  # peak RSS in MiB of a command; its stdout goes to $work/out
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/out"
  awk '{printf "%.1f", $1 / 1024}' "$work/rss"
}

printf "%-9s %10s %10s %8s %11s %11s %12s %12s\n" points "ours s" "numpy s" ratio \
  "ours MiB" "numpy MiB" "ours sd" "numpy sd"
for count in 1000000 10000000; do
  data="$work/points.bin"
  "$build/bin/bench_solver" generate "$count" "$data"
  ours_mem=$(peak "$build/bin/bench_assess" "$data" 3)
  read -r ours ours_sd <"$work/out"
  numpy_mem=$(peak env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE \
    /usr/bin/python3 "$here/numpy_assess.py" "$data" 3)
  read -r numpy numpy_sd <"$work/out"
  ratio=$(awk -v a="$numpy" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')
  printf "%-9s %10s %10s %8s %11s %11s %12s %12s\n" "$count" "$ours" "$numpy" "$ratio" \
    "$ours_mem" "$numpy_mem" "$ours_sd" "$numpy_sd"
done
