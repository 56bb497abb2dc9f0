#!/usr/bin/env bash
# Speed and peak memory of the solver library beside numpy.polyfit, on the
# same points in the same run, for 10^5, 10^6 and 10^7 points at degrees 1,
# 5 and 9.
#
#   bench/solver/run.sh [BUILD_DIR]      (default: build)
#
# time: the best of several calls of the fit alone (the library's _Tessiv;
#   numpy.polyfit on double arrays), each side in its own process.
# peak memory: the whole process's peak resident set (GNU time's %M), data
#   included: ours holds the points as float, numpy as float plus the double
#   copies polyfit works on, and the interpreter with numpy.
# ratio: numpy's time over ours (above 1: ours is faster).
# numpy runs with OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE unset, which this
# machine may set and which slow a current OpenBLAS; its threads are left
# as they are.  Ours runs on one thread.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
cmake --build "$build" --target bench_solver QuelmarDll >/dev/null
bench="$build/bin/bench_solver"
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak() {  # peak RSS in MiB of a command; its stdout goes to $work/out
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/out"
  awk '{printf "%.1f", $1 / 1024}' "$work/rss"
}

printf "%-9s %-3s %12s %12s %8s %11s %11s\n" points deg "ours s" "numpy s" ratio "ours MiB" "numpy MiB"
for count in 100000 1000000 10000000; do
  data="$work/points.bin"
  "$bench" generate "$count" "$data"
  repeats=$((count >= 10000000 ? 3 : 10))
  for degree in 1 5 9; do
    ours_mem=$(peak "$bench" fit "$data" "$degree" "$repeats")
    ours=$(cut -d' ' -f1 "$work/out")
    numpy_mem=$(peak env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE \
      "$python" "$here/polyfit_bench.py" "$data" "$degree" "$repeats")
    numpy=$(cut -d' ' -f1 "$work/out")
    ratio=$(awk -v a="$numpy" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')
    printf "%-9s %-3s %12s %12s %8s %11s %11s\n" "$count" "$degree" "$ours" "$numpy" "$ratio" \
      "$ours_mem" "$numpy_mem"
  done
done
