# The "%.6f" pair files bench/textload writes, for the benchmarks that run
# a program on them, x ascending or shuffled.  Sourced; the caller sets root, build and data (the
# folder the files are kept in), and calls prepare_pairs_bench.

# Builds corvan-fit and the file writer in $build (configured as Release
# when new), makes $build absolute and $data present, and sets work to a
# scratch folder removed on exit.
prepare_pairs_bench() {
  [[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target corvan-fit QuelmarDll textload_bench -j2 >/dev/null
  build=$(cd "$build" && pwd)
  mkdir -p "$data"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Sets copy to a link (or copy) in $work of the file of $1 pairs, written
# into $data first when missing, and result to the result file a fit of it
# writes beside it: the kept files' folder stays clean.  With $2 "shuffled"
# the file holds the same pairs in an order of their own, x not ascending.
scratch_pairs() {
  local name=pairs6f-$1 how=generate
  if [[ ${2:-ascending} == shuffled ]]; then
    name=shuffled6f-$1
    how=generate-shuffled
  fi
  local file=$data/$name.txt
  [[ -s $file ]] || "$build/bin/textload_bench" "$how" "$1" "$file"
  copy=$work/$name.txt
  result=$work/$name-Result.txt
  ln -f "$file" "$copy" 2>/dev/null || cp "$file" "$copy"
}
