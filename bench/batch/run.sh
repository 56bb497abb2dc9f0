#!/usr/bin/env bash
# The batch road on 10^7 "%.6f" pairs: corvan-fit --degree 9 (load, fit,
# assessment, result file) and the same with --chart x.png, each the whole
# process's wall time (best of 5) and peak memory (GNU time's %M), beside
# data.table::fread merely loading the same file with 2 threads and with 1
# (its own timing of the fread call, best of 5, R's start-up not counted).
# Prints one table with the ratios fread over ours and the goals: --degree 9
# at least 2x faster than fread's load with 2 threads; with --chart at least
# as fast, in at most 400 MB, with x ascending and with the same pairs
# shuffled (the chart then summarises them in data-set order).
#
# Then the same two runs on LARGE pairs (default 10^8, ten ascending runs of
# x; best of 3, without fread, which needs 3.5 GB there), against goals of
# their own: without --chart at most the data set (8 bytes a pair) plus
# 16 MiB; with it at most 12 times the time at 10^7 and the data set plus
# 40 %.
#
#   bench/batch/run.sh [BUILD_DIR] [DATA_FOLDER]
#
# The data files are the ones bench/textload writes (DATA_FOLDER, default
# /tmp/corvan-textload), made here when missing and left there, but for the
# LARGE file (2 GB of text), which is removed at the end when this run made
# it.  The result file lands beside the data, so each file is linked (or
# copied) into a scratch folder that is removed at the end.  PAIRS (default
# 10000000) chooses the sizes; LARGE="" leaves the large runs out.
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
    printf "%-9s %8.3f %9.0f %12.2f  %-46s %s\n", p, s, kib / 1024, ratio, job, goal }'
}

echo "load average before: $(uptime)"
printf '%-9s %8s %9s %12s  %-46s %s\n' pairs "wall s" "peak MiB" "fread2/ours" job goal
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
  [[ $pairs == 10000000 ]] && chart_10m_s=$chart_s
  scratch_pairs "$pairs" shuffled
  best_of_runs "$build/bin/corvan-fit" --degree 9 --chart "$work/x.png" "$copy"
  shuffled_s=$best_s
  shuffled_kib=$best_kib
  [[ -s $work/x.png && -s $result ]] || { echo "corvan-fit --chart wrote no chart or result" >&2; exit 1; }
  rm -f "$result" "$work/x.png" "$copy"

  row "data.table::fread load, 2 threads" "$fread2_s" "$fread2_kib" ""
  row "data.table::fread load, 1 thread" "$fread1_s" "$fread1_kib" ""
  row "corvan-fit --degree 9" "$fit_s" "$fit_kib" 2
  row "corvan-fit --degree 9 --chart x.png" "$chart_s" "$chart_kib" 1 400
  row "corvan-fit --degree 9 --chart x.png, shuffled" "$shuffled_s" "$shuffled_kib" 1 400
done
echo "wall s: best of $runs; corvan-fit: the whole process; fread: the fread call alone"

large=${LARGE-100000000}
if [[ -n $large ]]; then
  runs=3
  made=""
  [[ -s $data/pairs6f-$large.txt ]] || made=$data/pairs6f-$large.txt
  trap 'rm -rf "$work" ${made:+"$made"}' EXIT
  scratch_pairs "$large"
  best_of_runs "$build/bin/corvan-fit" --degree 9 "$copy"
  large_fit_s=$best_s
  large_fit_kib=$best_kib
  rm -f "$result"
  best_of_runs "$build/bin/corvan-fit" --degree 9 --chart "$work/x.png" "$copy"
  large_chart_s=$best_s
  large_chart_kib=$best_kib
  [[ -s $work/x.png && -s $result ]] || { echo "corvan-fit --chart wrote no chart or result" >&2; exit 1; }
  rm -f "$result" "$work/x.png" "$copy"
  echo
  printf '%-9s %8s %9s %12s  %-46s %s\n' pairs "wall s" "peak MiB" "data MiB" job goal
  # job seconds KiB goal_text met
  large_row() {
    awk -v p="$large" -v job="$1" -v s="$2" -v kib="$3" -v goal="$4" -v met="$5" 'BEGIN {
      printf "%-9s %8.3f %9.0f %12.0f  %-46s %s: %s\n", p, s, kib / 1024, p * 8 / 1048576, job,
             goal, met ? "met" : "NOT met" }'
  }
  data_kib=$((large * 8 / 1024))
  large_row "corvan-fit --degree 9" "$large_fit_s" "$large_fit_kib" "<= data + 16 MiB" \
    "$((large_fit_kib <= data_kib + 16384))"
  ratio=$(awk -v a="$large_chart_s" -v b="${chart_10m_s:-0}" 'BEGIN { if (b > 0) printf "%.1f", a / b }')
  large_row "corvan-fit --degree 9 --chart x.png" "$large_chart_s" "$large_chart_kib" \
    "<= data + 40 %, <= 12x 10^7 (${ratio:+${ratio}x}${ratio:-no 10^7 run})" \
    "$(awk -v k="$large_chart_kib" -v d="$data_kib" -v r="${ratio:-99}" \
      'BEGIN { print (k <= d * 1.4 && r <= 12) ? 1 : 0 }')"
  echo "wall s: best of $runs; data MiB: the data set, two single columns of $large values"
fi
echo "load average after: $(uptime)"
