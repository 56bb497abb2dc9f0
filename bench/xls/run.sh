#!/usr/bin/env bash
# Load time of a 65,536-row workbook (the most an .xls sheet holds): the
# workbook reader of Corvan beside R's readxl and Debian's python3-xlrd
# reading the same file, best of 5 runs each, in one table with the ratios.
#   bench/xls/run.sh            builds in build-bench (Release)
#   BUILD_DIR=DIR bench/xls/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh bench
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVAN_BENCH=ON >/dev/null
cmake --build "$build" --target xls_bench -j"$(nproc)" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
book="$tmp/rows-65536.xls"
/usr/bin/python3 bench/xls/make_book.py "$book"

read -r ours ours_points < <("$build/bin/xls_bench" "$book" 5)
read -r peer peer_points < <(/usr/bin/python3 - "$book" <<'PY'
import sys, time
import xlrd
best = None
for _ in range(5):
    start = time.perf_counter()
    book = xlrd.open_workbook(sys.argv[1])
    sheet = book.sheet_by_index(0)
    points = [(sheet.cell_value(r, 0), sheet.cell_value(r, 1)) for r in range(sheet.nrows)]
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
print(f"{best:.4f} {len(points)}")
PY
)

read -r readxl readxl_points < <(Rscript bench/readxl.R "$book" 5)

echo "load average: $(uptime | sed 's/.*load average: //'); CPU: $(lscpu | sed -n 's/^Model name: *//p')"
printf '%-34s %10s %10s\n' "reader ($(du -k "$book" | cut -f1) KB workbook)" "points" "seconds"
printf '%-34s %10s %10s\n' "corvan ExcelWorkbookReader" "$ours_points" "$ours"
printf '%-34s %10s %10s\n' "R readxl read_excel" "$readxl_points" "$readxl"
printf '%-34s %10s %10s\n' "python3-xlrd open+read" "$peer_points" "$peer"
awk -v a="$ours" -v b="$peer" -v r="$readxl" 'BEGIN {
  printf "%-34s %21.1fx\n", "readxl time / corvan time", r / a
  printf "%-34s %21.1fx\n", "xlrd time / corvan time", b / a }'
