# The "%.6f" pair files bench/textload writes, for the benchmarks that run
# a program on them.  Sourced; the caller sets root, build and data (the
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
# writes beside it: the kept files' folder stays clean.
scratch_pairs() {
  local file=$data/pairs6f-$1.txt
  [[ -s $file ]] || "$build/bin/textload_bench" generate "$1" "$file"
  copy=$work/${file##*/}
  result=$work/pairs6f-$1-Result.txt
  ln -f "$file" "$copy" 2>/dev/null || cp "$file" "$copy"
}
