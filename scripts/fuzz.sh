#!/usr/bin/env bash
# A bounded fuzzing run, separate from the test suite: builds the libFuzzer
# targets with clang in build-fuzz/, replays each target's regression
# fixtures, then fuzzes each for FUZZ_SECONDS (default 75) on a scratch copy
# of its committed seeds in build-fuzz/corpus/, so the committed seeds stay
# as they are.  Exits non-zero when a target fails; the failing input is left
# in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh                  every target, 75 s each
#   FUZZ_SECONDS=1900 scripts/fuzz.sh   a long campaign
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-75}

scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVAN_FUZZ=ON -DCORVAN_BENCH=OFF >/dev/null
cmake --build build-fuzz --target text_reader_fuzz delimited_reader_fuzz workbook_fuzz xlsx_fuzz \
  core_tests -j"$(nproc)"

# The reader and the assessment promise the same bits whichever compiler
# builds them: their equivalence tests, which the gcc tree runs in ctest,
# run here as clang builds them.  Two are left out.  Where y is a
# signalling NaN and the fitted value a quiet one, the reference forms the
# residual as the compiler arranges (long double)y - f: gcc's code keeps
# the fitted value's NaN, as the assessment's fixed x87 instructions do,
# clang's widens y first and keeps y's.  The reference is the one that
# moves with the compiler there, not the assessment.
echo "== core equivalence tests (clang)"
build-fuzz/bin/core_tests --gtest_filter='TextReaderEquivalence.*:DelimitedReaderEquivalence.*:PlainPair.*:AssessFitEquivalence.*:PolynomialValues.*:AddSquares.*:PlainDecimal.*:-AssessFitEquivalence.PolynomialOfEveryDegreeMatchesTheFirstAssessment:AssessFitEquivalence.JudgementAloneAcrossItsRingMatchesTheFirstAssessment'

# The reference text reader takes a fresh 1 MiB buffer per pass; clearing its shadow
# with memset instead of a new mapping makes the target several times
# faster.  The libgsf leaks are matched by a libgsf frame, which only the
# slow unwinder finds in a library built without frame pointers.
text_env=(ASAN_OPTIONS=clear_shadow_mmap_threshold=1073741824)
workbook_env=(LSAN_OPTIONS=suppressions=$root/tests/fuzz/libgsf-leaks.supp:fast_unwind_on_malloc=0)

# run TARGET SEEDS MAX_LEN ENV... [-- EXTRA FLAGS...]
run() {
  local target=$1 seeds=$2 max_len=$3
  shift 3
  local env=() extra=()
  while (($#)) && [[ $1 != -- ]]; do env+=("$1"); shift; done
  if (($#)); then shift; extra=("$@"); fi

  local corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  find "$seeds" -maxdepth 1 -type f -exec cp -n {} "$corpus"/ \;
  if compgen -G "$seeds/regressions/*" >/dev/null; then
    echo "== $target: regression fixtures"
    env "${env[@]}" "build-fuzz/bin/$target" -runs=1 "$seeds"/regressions/*
  fi
  echo "== $target: ${seconds}s"
  env "${env[@]}" "build-fuzz/bin/$target" "${extra[@]}" -max_len="$max_len" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus"
}

run text_reader_fuzz tests/fuzz/text 16384 "${text_env[@]}" -- -dict=tests/fuzz/text.dict
run delimited_reader_fuzz tests/fuzz/delimited 16384 -- -dict=tests/fuzz/delimited.dict
run workbook_fuzz tests/fuzz/workbook 16384 "${workbook_env[@]}"
run xlsx_fuzz tests/fuzz/xlsx 32768 "${workbook_env[@]}" -- -dict=tests/fuzz/xlsx.dict
