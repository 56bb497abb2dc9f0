#!/usr/bin/env bash
# Scores the solver against the exact accuracy battery: first as the library
# answers (the automatic choice of method), then the floating method alone,
# which shows what the exact method adds.
#
#   bench/solver/score.sh DATA_DIR [BUILD_DIR]
#
# DATA_DIR is the battery's folder, the one holding score.py and battery/
# (in CI: ../shared/data/lsq beside the clone).  Extra details of each run go
# to BUILD_DIR/lsq-score-*.txt; the summary lines are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "${1:?usage: score.sh DATA_DIR [BUILD_DIR]}" && pwd)
build=$(cd "${2:-$here/../../build}" && pwd)
cmake --build "$build" --target lsq_cli >/dev/null
cli="$build/bin/lsq_cli"
cd "$data"
for method in auto floating; do
  report="$build/lsq-score-$method.txt"
  /usr/bin/python3 score.py \
    --cmd "$cli --degree {m} --method $method" \
    --power-cmd "$cli --power --power-output lnA --method $method" \
    --power-output lnA >"$report"
  echo "method $method: $(grep -A1 '^SUMMARY' "$report" | tail -1 | sed 's/^cmd *//')"
done
