#!/usr/bin/env bash
# The batch road on 10^7 "%.6f" pairs: corvan-fit --degree 9 (load, fit,
# assessment, result file) and the same with --chart x.png, each the whole
# process's wall time (best of 5) and peak memory (GNU time's %M), beside
# data.table::fread merely loading the same file with 2 threads and with 1
# (its own timing of the fread call, best of 5, R's start-up not counted).
# Prints one table with the ratios fread over ours and the goals: --degree 9
# at least 2x faster than fread's load with 2 threads; with --chart at least
# as fast, in at most 400 MB.
#
#   bench/batch/run.sh [BUILD_DIR] [DATA_FOLDER]
#
# The data files are the ones bench/textload writes (DATA_FOLDER, default
# /tmp/corvan-textload), made here when missing and left there.  The result
# file lands beside the data, so each file is linked (or copied) into a
# scratch folder that is removed at the end.  PAIRS (default 10000000)
# chooses the sizes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
data=${2:-/tmp/corvan-textload}
# A whole process's time moves more from run to run than a call's: five runs.
runs=5

. "$root/bench/timing.sh"
. "$root/bench/pairs.sh"
prepare_pairs_bench

# Sets best_s and best_kib from the fastest of $runs fread loads (its own
# seconds and the R process's peak resident set).
best_fread() {
  local i line
  best_s=""
  best_kib=""
  for ((i = 0; i < runs; i++)); do
    line=$(Rscript --vanilla "$root/bench/textload/fread.R" "$@")
    read -r -a line <<<"$line"
    if [[ -z $best_s ]] || awk -v a="${line[0]}" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
      best_s=${line[0]}
      best_kib=${line[2]}
    fi
  done
}

row() {  # job seconds KiB goal_ratio [goal_MiB], for $pairs beside $fread2_s
  awk -v p="$pairs" -v job="$1" -v s="$2" -v kib="$3" -v f2="$fread2_s" -v want="$4" \
      -v mib="${5:-}" 'BEGIN {
    ratio = f2 / s
    goal = want == "" ? "-" : sprintf(">= %sx%s: %s", want, mib == "" ? "" : ", <= " mib " MiB",
           (ratio >= want && (mib == "" || kib / 1024 <= mib)) ? "met" : "NOT met")
    printf "%-9s %8.3f %9.0f %12.2f  %-36s %s\n", p, s, kib / 1024, ratio, job, goal }'
}

echo "load average before: $(uptime)"
printf '%-9s %8s %9s %12s  %-36s %s\n' pairs "wall s" "peak MiB" "fread2/ours" job goal
for pairs in ${PAIRS:-10000000}; do
  scratch_pairs "$pairs"
  best_fread 2 "$copy"
  fread2_s=$best_s
  fread2_kib=$best_kib
  best_fread 1 "$copy"
  fread1_s=$best_s
  fread1_kib=$best_kib
  best_of_runs "$build/bin/corvan-fit" --degree 9 "$copy"
  fit_s=$best_s
  fit_kib=$best_kib
  [[ -s $result ]] || { echo "corvan-fit wrote no $result" >&2; exit 1; }
  rm -f "$result"
  best_of_runs "$build/bin/corvan-fit" --degree 9 --chart "$work/x.png" "$copy"
  chart_s=$best_s
  chart_kib=$best_kib
  [[ -s $work/x.png && -s $result ]] || { echo "corvan-fit --chart wrote no chart or result" >&2; exit 1; }
  rm -f "$result" "$work/x.png" "$copy"

  row "data.table::fread load, 2 threads" "$fread2_s" "$fread2_kib" ""
  row "data.table::fread load, 1 thread" "$fread1_s" "$fread1_kib" ""
  row "corvan-fit --degree 9" "$fit_s" "$fit_kib" 2
  row "corvan-fit --degree 9 --chart x.png" "$chart_s" "$chart_kib" 1 400
done
echo "wall s: best of $runs; corvan-fit: the whole process; fread: the fread call alone"
echo "load average after: $(uptime)"
