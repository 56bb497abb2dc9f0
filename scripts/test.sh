#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test headless, twice: the
# normal Release tree in build/, then the whole suite again built with
# AddressSanitizer, LeakSanitizer and UBSan in build-asan/.  The run fails
# on any failing test and on any sanitizer report, also one from a child
# process whose exit code a test does not look at.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

scripts/deps.sh
export QT_QPA_PLATFORM=offscreen

# Each tree's wall time, set up, build and tests, is said at the end.
started=$SECONDS
echo "== normal tree (build/)"
scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")
normal_seconds=$((SECONDS - started))
started=$SECONDS

# -O1 and line tables keep the second build short and the reports readable;
# the benchmarks are not tests.  Debug keeps assertions on.
echo "== sanitizer tree (build-asan/)"
BUILD_DIR=build-asan BUILD_TYPE=Debug scripts/build.sh \
  -DCORVAN_SANITIZE=ON -DCORVAN_BENCH=OFF \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"

# LeakSanitizer reads one suppression file: the third-party leaks of the
# windows and those of libgsf, which the workbook tests also use alone.
reports=$root/build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
cat tests/sanitizers/lsan.supp tests/fuzz/libgsf-leaks.supp >build-asan/lsan.supp
# The slow unwinder walks through the libraries built without frame
# pointers, so that a suppression can match a frame below them.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/build-asan/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
(cd build-asan && ctest --output-on-failure -j"$jobs") || status=$?

if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "== sanitizer report $report"
    cat "$report"
  done
  echo "FAIL: sanitizer reports above" >&2
  status=1
fi
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "== wall time: normal tree $(minutes "$normal_seconds"), sanitizer tree $(minutes $((SECONDS - started)))"
exit "$status"
