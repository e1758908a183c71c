#!/usr/bin/env bash
# Runs each fuzz target of the fuzz tree for SECONDS, JOBS targets at a time, each from
# its seed corpus (fuzz/corpus/NAME) and the corpus it grew on earlier runs. A crash, a
# hang or a sanitizer's report fails the run and shows that target's log; otherwise the
# last lines of each target's statistics.
# Usage: fuzz.sh FUZZ_BUILD SECONDS JOBS NAME...
set -uo pipefail
build=$1 seconds=$2 jobs=$3
shift 3
root=$(pwd)

run_one() {
  local name=$1 log=$build/fuzz_$1.log
  mkdir -p "$build/corpus/$name"
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
      -timeout=30 -print_final_stats=1 -artifact_prefix="$root/$build/fuzz_$name-" \
      "$root/$build/corpus/$name" "$root/fuzz/corpus/$name" 2>"$log"; then
    { tail -n 12 "$log"; echo "fuzz_$name: no crash in $seconds s"; } | flock "$build" cat
  else
    { tail -n 80 "$log"; echo "fuzz_$name: FAILED (log $log)"; } | flock "$build" cat
    return 1
  fi
}

failed=0 running=0
for name in "$@"; do
  if ((running >= jobs)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
