#!/usr/bin/env bash
# Loads 10^6 and 10^7 pairs of numbers with our text reader, the reference
# reader it is tested against, numpy.loadtxt, pandas.read_csv and
# data.table::fread (2 threads and 1), and prints one table: the best of
# three load times (wall clock and CPU, the CPU time being the steadier
# figure on a shared machine), their ratios to ours, and peak memory.
# Then the same pairs as CSV ("x,y" lines): our delimited reader, whose
# goal is 1.3 times the text reader's time at most, and fread, which reads
# CSV natively.
#
#   bench/textload/run.sh [DATA_FOLDER]
#
# The files ("%.6f" pairs, about 20 and 196 MB, and their CSV twins made
# with tr) are written once into DATA_FOLDER (default
# /tmp/corvan-textload) and reused by later runs.  The
# build folder is $BUILD, default build/ at the top of the worktree; PAIRS
# (default "1000000 10000000") chooses the sizes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build}
data=${1:-/tmp/corvan-textload}
runs=3

[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target textload_bench -j2 >/dev/null
bench=$build/bin/textload_bench
mkdir -p "$data"

ours() { "$bench" load "$1"; }
reference() { "$bench" load-reference "$1"; }
delimited() { "$bench" load-delimited "$1"; }
fread() { Rscript --vanilla "$here/fread.R" "$@"; }
# The machine sets OpenBLAS tuning variables for other programs; the Python
# loaders run without them.
peer() { env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "$here/peers.py" "$@"; }

# Prints the line of the fastest of $runs runs of a loader.
best() {
  local line best_line="" best_seconds=""
  for ((i = 0; i < runs; i++)); do
    line=$("$@")
    if [[ -z $best_seconds ]] || awk -v a="${line%% *}" -v b="$best_seconds" 'BEGIN { exit !(a < b) }'; then
      best_line=$line
      best_seconds=${line%% *}
    fi
  done
  echo "$best_line"
}

printf '%-9s %7s  %-27s %7s %7s %7s %7s %8s %9s\n' \
  pairs "file MB" loader "wall s" "x ours" "cpu s" "x ours" "peak MB" "growth MB"
for pairs in ${PAIRS:-1000000 10000000}; do
  file=$data/pairs6f-$pairs.txt
  [[ -s $file ]] || "$bench" generate "$pairs" "$file"
  csv=${file%.txt}.csv
  [[ -s $csv ]] || tr ' ' ',' <"$file" >"$csv"
  size_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.0f", b / 1048576 }')
  ours_wall=""
  ours_cpu=""
  for loader in ours reference fread2 fread1 numpy pandas pandas-exact delimited fread2-csv; do
    case $loader in
      ours) label="corvan ReadTextData"; line=$(best ours "$file") ;;
      reference) label="corvan reference reader"; line=$(best reference "$file") ;;
      fread2) label="data.table::fread 2 thr"; line=$(best fread 2 "$file") ;;
      fread1) label="data.table::fread 1 thr"; line=$(best fread 1 "$file") ;;
      numpy) label="numpy.loadtxt float32"; line=$(best peer numpy "$file") ;;
      pandas) label="pandas.read_csv float32"; line=$(best peer pandas "$file") ;;
      pandas-exact) label="pandas.read_csv round_trip"; line=$(best peer pandas-exact "$file") ;;
      delimited) label="corvan ReadDelimitedData .csv"; line=$(best delimited "$csv") ;;
      fread2-csv) label="data.table::fread 2 thr .csv"; line=$(best fread 2 "$csv") ;;
    esac
    read -r wall cpu peak start rows <<<"$line"
    [[ $rows == "$pairs" ]] || { echo "$label read $rows rows of $file, not $pairs" >&2; exit 1; }
    [[ -n $ours_wall ]] || { ours_wall=$wall; ours_cpu=$cpu; }
    awk -v p="$pairs" -v m="$size_mb" -v l="$label" -v w="$wall" -v ow="$ours_wall" \
        -v c="$cpu" -v oc="$ours_cpu" -v peak="$peak" -v start="$start" \
        'BEGIN { printf "%-9s %7s  %-27s %7.2f %7.2f %7.2f %7.2f %8.0f %9.0f\n",
                 p, m, l, w, w / ow, c, c / oc, peak / 1024, (peak - start) / 1024 }'
  done
done
