#!/usr/bin/env bash
# Runs every benchmark and prints one table: for each big job, our time and
# peak memory beside the peer's, with the ratios (peer over ours: above 1,
# ours is faster or smaller).
#
#   bench/run_all.sh [BUILD_DIR]          (default: build, Release)
#
# Each benchmark's own full table is kept in BUILD_DIR/bench-logs/.  Times
# are each benchmark's own measure (best of several runs; gnuplot's fit,
# which takes minutes, runs once); peak memory is the whole process's peak
# resident set (GNU time's %M), which the draw and workbook benchmarks do
# not print themselves and which is measured here in one extra run of each
# side.  Rows without a peer (the window, 10^8 pairs) show the goal in the
# peer's place, as a time and a memory where it is one.  Takes twenty
# minutes or more (the 10^8 file alone, 2 GB of text, is made and removed
# in the batch benchmark); on a shared machine the times move with the
# load, the ratios less so: the load average is printed before and after.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
"$root/scripts/deps.sh" bench
[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target textload_bench bench_solver QuelmarDll bench_draw xls_bench \
  xlsx_bench xlsx_inflate_bench bench_assess bench_window corvan-fit >/dev/null
build=$(cd "$build" && pwd)
logs=$build/bench-logs
mkdir -p "$logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3)

# Runs one benchmark's run.sh, keeping its table.
run() {
  local name=$1
  shift
  echo "running $name ..." >&2
  "$@" >"$logs/$name.txt"
}
# Peak RSS in MiB of a command, its output dropped.
peak() {
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1
  awk '{printf "%.0f", $1 / 1024}' "$work/rss"
}
# The fields of the line of a table that starts with $2 and holds $3.
row() {
  awk -v first="$2" -v has="$3" '$1 == first && (has == "" || index($0, has)) { print; exit }' \
    "$logs/$1.txt"
}

echo "load average before: $(uptime)"
run textload env BUILD="$build" "$here/textload/run.sh"
run solver "$here/solver/run.sh" "$build"
run assess "$here/assess/run.sh" "$build"
run draw "$here/draw/run.sh" "$build" 1000000
run xls env BUILD_DIR="$build" "$here/xls/run.sh"
run xlsx env BUILD_DIR="$build" "$here/xlsx/run.sh"
run window "$here/window/run.sh" "$build"
run batch "$here/batch/run.sh" "$build"
run cubicfit "$here/cubicfit/run.sh" "$build"

# Loading: our reader beside numpy.loadtxt, the quicker of its peers here,
# wall clock; the table's last six columns: wall x cpu x peak growth.
read -r -a ours <<<"$(row textload 10000000 'corvan ReadTextData')"
read -r -a peer <<<"$(row textload 10000000 'numpy.loadtxt float32')"
load=("${ours[-6]}" "${peer[-6]}" "${ours[-2]}" "${peer[-2]}")
read -r -a fread2 <<<"$(row textload 10000000 'data.table::fread 2 thr')"
read -r -a fread1 <<<"$(row textload 10000000 'data.table::fread 1 thr')"
# CSV: our delimited reader beside fread on the same file, and beside our
# text reader on the same pairs as text, whose time 1.3 times over is its
# goal.
read -r -a csv <<<"$(row textload 10000000 'corvan ReadDelimitedData')"
read -r -a csv_fread <<<"$(row textload 10000000 'data.table::fread 2 thr .csv')"
csv_goal=$(awk -v s="${load[0]}" 'BEGIN { printf "%.3f", 1.3 * s }')

# Fitting: points deg ours numpy ratio ours_MiB numpy_MiB.
read -r -a fit <<<"$(awk '$1 == 10000000 && $2 == 9' "$logs/solver.txt")"
# Assessing: points ours numpy ratio ours_MiB numpy_MiB ...
read -r -a assess <<<"$(row assess 10000000 '')"
# Drawing: points assess fill png(2) draw+png matplotlib ratio resize, in ms.
read -r -a draw <<<"$(row draw 1000000 '')"
draw_ours=$(awk -v ms="${draw[4]}" 'BEGIN { printf "%.3f", ms / 1000 }')
draw_peer=$(awk -v ms="${draw[5]}" 'BEGIN { printf "%.3f", ms / 1000 }')
draw_ours_mem=$(peak env QT_QPA_PLATFORM=offscreen "$build/bin/bench_draw" 1000000)
draw_peer_mem=$(peak "${python[@]}" "$here/draw/mpl_draw.py" 1000000)

# The workbook: the one bench/xls/run.sh reads.
xls_ours=$(awk '/^corvan ExcelWorkbookReader/ { print $NF }' "$logs/xls.txt")
xls_peer=$(awk '/^python3-xlrd open\+read/ { print $NF }' "$logs/xls.txt")
"${python[@]}" "$here/xls/make_book.py" "$work/rows.xls"
xls_ours_mem=$(peak "$build/bin/xls_bench" "$work/rows.xls" 1)
xls_peer_mem=$(peak "${python[@]}" -c '
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
points = [(sheet.cell_value(r, 0), sheet.cell_value(r, 1)) for r in range(sheet.nrows)]
' "$work/rows.xls")
xls_readxl=$(awk '/^R readxl/ { print $NF }' "$logs/xls.txt")
xls_readxl_mem=$(peak Rscript "$here/readxl.R" "$work/rows.xls" 1)

# The .xlsx workbook of bench/xlsx: reader ... points seconds MiB, as its
# table gives them; zlib inflating the sheet alone beside.
read -r -a xlsx <<<"$(row xlsx corvan 'ExcelWorkbookReader')"
read -r -a xlsx_readxl <<<"$(row xlsx R 'readxl')"
read -r -a xlsx_zlib <<<"$(row xlsx zlib '')"

# The window: pairs open degree fit draw total(ms) goal/sum peak_MiB.
read -r -a window <<<"$(row window 10000000 'ascending')"
window_s=$(awk -v ms="${window[5]}" 'BEGIN { printf "%.3f", ms / 1000 }')
read -r -a window_shuffled <<<"$(row window 10000000 'shuffled')"
window_shuffled_s=$(awk -v ms="${window_shuffled[5]}" 'BEGIN { printf "%.3f", ms / 1000 }')
# The goal of the shuffled window: 1 s, and 1.3 times the ascending one.
window_shuffled_goal=$(awk -v a="$window_s" 'BEGIN { g = 1.3 * a; printf "%.3f", g < 1 ? g : 1 }')
# The batch road and a cubic fit: pairs wall_s peak_MiB ... job.
read -r -a batch <<<"$(row batch 10000000 'corvan-fit --degree 9 ')"
read -r -a batch_chart <<<"$(row batch 10000000 '--chart x.png')"
read -r -a batch_fread <<<"$(row batch 10000000 'fread load, 2 threads')"
read -r -a batch_shuffled <<<"$(row batch 10000000 'shuffled')"
# 10^8 pairs: pairs wall_s peak_MiB data_MiB job ... goal.
read -r -a large_fit <<<"$(row batch 100000000 'corvan-fit --degree 9 ')"
read -r -a large_chart <<<"$(row batch 100000000 '--chart x.png')"
read -r -a cubic <<<"$(row cubicfit 1000000 'corvan-fit')"
read -r -a gnuplot <<<"$(row cubicfit 1000000 'gnuplot')"

line() {  # job peer ours_s peer_s ours_MiB [peer_MiB]; peer_s "-": none
  awk -v job="$1" -v peer="$2" -v os="$3" -v ps="$4" -v om="$5" -v pm="${6:-}" 'BEGIN {
    if (ps == "-") printf "| %s | %s | %.3f | - | - | %.0f | ", job, peer, os, om
    else printf "| %s | %s | %.3f | %.3f | %.1f | %.0f | ", job, peer, os, ps, ps / os, om
    if (pm == "") print "- | - |"; else printf "%.0f | %.1f |\n", pm, pm / om }'
}
echo "| job | peer | ours s | peer s | time ratio | ours MiB | peer MiB | memory ratio |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
line "load 10^7 pairs (180 MB text)" "numpy.loadtxt float32" "${load[@]}"
line "load 10^7 pairs (180 MB text)" "data.table::fread, 2 threads" "${load[0]}" "${fread2[-6]}" \
  "${load[2]}" "${fread2[-2]}"
line "load 10^7 pairs (180 MB text)" "data.table::fread, 1 thread" "${load[0]}" "${fread1[-6]}" \
  "${load[2]}" "${fread1[-2]}"
line "load 10^7 pairs as CSV (190 MB)" "data.table::fread, 2 threads" "${csv[-6]}" \
  "${csv_fread[-6]}" "${csv[-2]}" "${csv_fread[-2]}"
line "load 10^7 pairs as CSV (190 MB)" "goal: 1.3x our text load" "${csv[-6]}" "$csv_goal" \
  "${csv[-2]}"
line "fit 10^7 points, degree 9" "numpy.polyfit" "${fit[2]}" "${fit[3]}" "${fit[5]}" "${fit[6]}"
line "assess 10^7 points, degree 9" "numpy polyval + std, float64" "${assess[1]}" "${assess[2]}" \
  "${assess[4]}" "${assess[5]}"
line "draw + render 10^6 points (PNG)" "matplotlib Agg" "$draw_ours" "$draw_peer" \
  "$draw_ours_mem" "$draw_peer_mem"
line "read a 65,536-row workbook" "python3-xlrd" "$xls_ours" "$xls_peer" "$xls_ours_mem" \
  "$xls_peer_mem"
line "read a 65,536-row workbook" "R readxl" "$xls_ours" "$xls_readxl" "$xls_ours_mem" \
  "$xls_readxl_mem"
line "read a 1,048,576-row .xlsx workbook" "R readxl (goal 2x, 100 MB)" "${xlsx[-2]}" \
  "${xlsx_readxl[-2]}" "${xlsx[-1]}" "${xlsx_readxl[-1]}"
# Here zlib stands in our column, and the ratio is our time over its.
line "zlib alone inflating that workbook's sheet" "corvan's read (goal at most 1.5x)" \
  "${xlsx_zlib[-2]}" "${xlsx[-2]}" "${xlsx[-1]}"
line "open + fit (degree 9) + draw of 10^7 pairs, window" "goal: 1 s" "$window_s" 1 "${window[7]}"
line "the same, the pairs shuffled" "goal: 1 s and 1.3x ascending" "$window_shuffled_s" \
  "$window_shuffled_goal" "${window_shuffled[7]}"
line "corvan-fit --degree 9, 10^7 pairs" "fread load, 2 threads (goal 2x)" "${batch[1]}" \
  "${batch_fread[1]}" "${batch[2]}" "${batch_fread[2]}"
line "corvan-fit --degree 9 --chart x.png, 10^7 pairs" "fread load, 2 threads (goal 1x, 400 MB)" \
  "${batch_chart[1]}" "${batch_fread[1]}" "${batch_chart[2]}" "${batch_fread[2]}"
line "the same, the pairs shuffled" "fread load, 2 threads (goal 1x, 400 MB)" \
  "${batch_shuffled[1]}" "${batch_fread[1]}" "${batch_shuffled[2]}" "${batch_fread[2]}"
if ((${#large_fit[@]})); then
  line "corvan-fit --degree 9, 10^8 pairs (ten ascending runs)" "goal: data set + 16 MiB" \
    "${large_fit[1]}" - "${large_fit[2]}" "$(awk -v d="${large_fit[3]}" 'BEGIN { print d + 16 }')"
  line "corvan-fit --degree 9 --chart x.png, 10^8 pairs" "goal: 12x its 10^7 time, data set + 40 %" \
    "${large_chart[1]}" "$(awk -v s="${batch_chart[1]}" 'BEGIN { print 12 * s }')" \
    "${large_chart[2]}" "$(awk -v d="${large_chart[3]}" 'BEGIN { print 1.4 * d }')"
fi
line "fit degree 3, 10^6 pairs, whole run" "gnuplot fit (one run)" "${cubic[1]}" "${gnuplot[1]}" \
  "${cubic[3]}" "${gnuplot[3]}"
echo "load average after: $(uptime)"
echo "ratio: peer over ours. Full tables: $logs/" >&2
