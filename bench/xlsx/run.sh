#!/usr/bin/env bash
# Load time and peak memory of a 1,048,576-row two-column .xlsx workbook (the
# most an .xlsx sheet holds): the workbook reader of Corvan beside R's
# readxl and Debian's python3-openpyxl in read-only mode reading the same
# file (values of both columns of every row), best of REPEATS runs each
# (default 3), in one table with the ratios.  Beside them, the package's
# reader alone (ReadXlsxFile, without the calls the open command makes
# cell by cell) and what zlib alone takes to inflate the sheet part, the
# floor under any reader.
#   bench/xlsx/run.sh              builds in build-bench (Release)
#   BUILD_DIR=DIR ROWS=N REPEATS=N bench/xlsx/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh bench
build=${BUILD_DIR:-build-bench}
rows=${ROWS:-1048576}
repeats=${REPEATS:-3}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVAN_BENCH=ON >/dev/null
cmake --build "$build" --target xlsx_bench xlsx_inflate_bench -j"$(nproc)" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
book="$tmp/rows-$rows.xlsx"
/usr/bin/python3 bench/xlsx/make_book.py "$book" "$rows"

cat >"$tmp/peer.py" <<'PY'
import sys, time
import openpyxl
best = None
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
    points = [(x, y) for x, y in wb.active.iter_rows(min_col=1, max_col=2, values_only=True)]
    wb.close()
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
print(f"{best:.4f} {len(points)}")
PY

read -r ours ours_points < <("$build/bin/xlsx_bench" "$book" "$repeats")
read -r file file_rows < <("$build/bin/xlsx_bench" "$book" "$repeats" file)
read -r zlib zlib_bytes < <("$build/bin/xlsx_inflate_bench" "$book" xl/worksheets/sheet1.xml \
  "$repeats")
read -r readxl readxl_points < <(Rscript bench/readxl.R "$book" "$repeats")
read -r peer peer_points < <(/usr/bin/python3 "$tmp/peer.py" "$book" "$repeats")
# Peak resident memory (MiB) of one more run of each.
peak() {
  /usr/bin/time -f %M -o "$tmp/rss" "$@" >/dev/null 2>&1
  awk '{printf "%.0f", $1 / 1024}' "$tmp/rss"
}
ours_mem=$(peak "$build/bin/xlsx_bench" "$book" 1)
file_mem=$(peak "$build/bin/xlsx_bench" "$book" 1 file)
readxl_mem=$(peak Rscript bench/readxl.R "$book" 1)
peer_mem=$(peak /usr/bin/python3 "$tmp/peer.py" "$book" 1)

echo "load average: $(uptime | sed 's/.*load average: //'); CPU: $(lscpu | sed -n 's/^Model name: *//p')"
printf '%-36s %10s %10s %10s\n' "reader ($(du -k "$book" | cut -f1) KB workbook)" "points" \
  "seconds" "peak MiB"
printf '%-36s %10s %10s %10s\n' "corvan ExcelWorkbookReader" "$ours_points" "$ours" "$ours_mem"
printf '%-36s %10s %10s %10s\n' "corvan ReadXlsxFile alone" "$file_rows" "$file" "$file_mem"
printf '%-36s %10s %10s %10s\n' "R readxl read_excel" "$readxl_points" "$readxl" "$readxl_mem"
printf '%-36s %10s %10s %10s\n' "python3-openpyxl read-only" "$peer_points" "$peer" "$peer_mem"
printf '%-36s %10s %10s %10s\n' "zlib inflating the sheet alone" "$zlib_bytes B" "$zlib" "-"
awk -v a="$ours" -v r="$readxl" -v b="$peer" -v f="$file" -v z="$zlib" 'BEGIN {
  printf "%-36s %21.1fx\n", "readxl time / corvan time", r / a
  printf "%-36s %21.1fx\n", "openpyxl time / corvan time", b / a
  printf "%-36s %21.1fx\n", "corvan time / zlib time", a / z
  printf "%-36s %21.1fx\n", "ReadXlsxFile time / zlib time", f / z }'
