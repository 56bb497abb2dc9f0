# Times whole processes for the benchmarks that compare programs run from
# the command line.  Sourced; the caller sets work (a scratch folder) and
# runs (how many runs the best is taken of).

# Runs a command once, its output kept in $work/out and $work/err, and sets
# wall_s (the whole process's wall clock, in seconds) and peak_kib (its peak
# resident set, GNU time's %M).  Returns the command's exit status.
run_once() {
  local start=$EPOCHREALTIME status=0
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/out" 2>"$work/err" || status=$?
  wall_s=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
  peak_kib=$(tail -n 1 "$work/rss")
  return "$status"
}

# Sets best_s and best_kib from the fastest of $runs runs of a command.  A
# failing run ends the benchmark: a time of a run that failed means nothing.
best_of_runs() {
  local i
  best_s=""
  best_kib=""
  for ((i = 0; i < runs; i++)); do
    run_once "$@" || { echo "failed: $* ($(tail -n 3 "$work/err"))" >&2; exit 1; }
    if [[ -z $best_s ]] || awk -v a="$wall_s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
      best_s=$wall_s
      best_kib=$peak_kib
    fi
  done
}
