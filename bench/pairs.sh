# The "%.6f" pair files bench/textload writes, for the benchmarks that run
# a program on them.  Sourced; the caller sets build, data (the folder the
# files are kept in) and work (a scratch folder).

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
