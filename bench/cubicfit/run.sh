#!/usr/bin/env bash
# A cubic fitted to 10^6 "%.6f" pairs read from a text file: corvan-fit
# --degree 3, the whole run (read, fit, assessment, result file; best of 3),
# beside gnuplot's fit command on a cubic through the same file, also the
# whole process.  gnuplot's fit searches iteratively and took over two
# minutes on 10^6 pairs of a quiet machine, so it runs once, and is given
# up after GNUPLOT_LIMIT seconds (default 1200): its row then says so, and
# its time is the limit, a bound on its ratio.  Prints one table: wall
# seconds, peak memory (GNU time's %M) and the ratios gnuplot over ours.
#
#   bench/cubicfit/run.sh [BUILD_DIR] [DATA_FOLDER]
#
# The data files are the ones bench/textload writes (DATA_FOLDER, default
# /tmp/corvan-textload), made here when missing and left there; the result
# file lands beside a link (or copy) in a scratch folder removed at the
# end.  PAIRS (default 1000000) chooses the sizes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
data=${2:-/tmp/corvan-textload}
runs=3
limit=${GNUPLOT_LIMIT:-1200}

. "$root/bench/timing.sh"
. "$root/bench/pairs.sh"
prepare_pairs_bench

echo "load average before: $(uptime)"
printf '%-9s %9s %9s %9s %9s  %s\n' pairs "wall s" "x ours" "peak MiB" "x ours" job
for pairs in ${PAIRS:-1000000}; do
  scratch_pairs "$pairs"
  best_of_runs "$build/bin/corvan-fit" --degree 3 "$copy"
  [[ -s $result ]] || { echo "corvan-fit wrote no result file" >&2; exit 1; }
  cat >"$work/cubic.gp" <<GP
set fit quiet
set fit logfile '/dev/null'
f(x) = a + b*x + c*x**2 + d*x**3
a = 1; b = 1; c = 1; d = 1
fit f(x) '$copy' using 1:2 via a, b, c, d
print a, b, c, d
GP
  gnuplot_job="gnuplot fit, cubic (one run)"
  run_once timeout "$limit" gnuplot "$work/cubic.gp" || {
    status=$?
    [[ $status == 124 ]] || { echo "gnuplot failed: $(tail -n 3 "$work/err")" >&2; exit 1; }
    gnuplot_job="gnuplot fit, cubic (given up after $limit s)"
  }
  rm -f "$copy" "$result"
  awk -v p="$pairs" -v os="$best_s" -v ok="$best_kib" -v ps="$wall_s" -v pk="$peak_kib" \
      -v peer="$gnuplot_job" 'BEGIN {
    printf "%-9s %9.3f %9.2f %9.0f %9.2f  %s\n", p, os, 1, ok / 1024, 1, "corvan-fit --degree 3 (best of 3)"
    printf "%-9s %9.3f %9.1f %9.0f %9.2f  %s\n", p, ps, ps / os, pk / 1024, pk / ok, peer }'
done
echo "x ours: gnuplot over corvan-fit (above 1: ours is faster or smaller)"
echo "load average after: $(uptime)"
