#!/usr/bin/env bash
# Drives the main window (offscreen) through open, typing the highest power
# 9, the polynomial fit and the draw of 10^6 and 10^7 "%.6f" pairs, x
# ascending and the same pairs shuffled, and prints each step's time from
# the run with the smallest sum (best of RUNS runs, each in a fresh window of
# one process per file), the sum beside the goal of one second, and the
# process's peak memory (GNU time's %M).  Shuffled points are drawn from
# data-set order: their sum is also given over the ascending one's, against
# the goal of at most 1.3.
#
#   bench/window/run.sh [BUILD_DIR] [DATA_FOLDER]
#
# The data files are the ones bench/textload writes (DATA_FOLDER, default
# /tmp/corvan-textload), made here when missing and left there.  The fit
# writes its result file beside the data, so each file is linked (or
# copied) into a scratch folder that is removed at the end.  PAIRS (default
# "1000000 10000000") chooses the sizes, RUNS (default 3) the runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
data=${2:-/tmp/corvan-textload}
runs=${RUNS:-3}
goal_ms=1000

[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_window textload_bench -j2 >/dev/null
build=$(cd "$build" && pwd)
mkdir -p "$data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/bench/pairs.sh"

echo "load average before: $(uptime)"
echo "main window, offscreen: best of $runs runs (fresh window each), milliseconds"
printf '%-9s %8s %8s %8s %8s %8s %9s %9s  %-9s %s\n' pairs open degree fit draw total "goal/sum" \
  "peak MiB" order "sum/ascending"
for pairs in ${PAIRS:-1000000 10000000}; do
  for order in ascending shuffled; do
    scratch_pairs "$pairs" "$order"
    /usr/bin/time -f %M -o "$work/rss" env QT_QPA_PLATFORM=offscreen \
      "$build/bin/bench_window" "$copy" "$runs" >"$work/out"
    rm -f "$copy"
    read -r read_pairs open degree fit draw total _ <"$work/out"
    [[ $read_pairs == "$pairs" ]] || { echo "the window read $read_pairs pairs, not $pairs" >&2; exit 1; }
    [[ $order == ascending ]] && ascending_ms=$total
    awk -v p="$pairs" -v o="$open" -v d="$degree" -v f="$fit" -v dr="$draw" -v t="$total" \
        -v g="$goal_ms" -v rss="$(cat "$work/rss")" -v order="$order" -v up="$ascending_ms" 'BEGIN {
      printf "%-9s %8.1f %8.1f %8.1f %8.1f %8.1f %9.2f %9.0f  %-9s %.2f%s\n", p, o, d, f, dr, t, g / t,
             rss / 1024, order, t / up, order == "shuffled" ? (t / up <= 1.3 ? " (met)" : " (NOT met)") : ""
    }'
  done
done
echo "goal/sum: the goal of ${goal_ms} ms for open + fit + draw over the sum (1 or more: met)"
echo "sum/ascending: the sum over the sum for the same pairs in ascending x (goal: 1.3 or less)"
echo "load average after: $(uptime)"
