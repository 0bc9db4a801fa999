#!/usr/bin/env bash
# Builds the fuzz targets with the fuzz preset and runs each of them, side by
# side, for a bounded time. Fails when any target reports a finding; the input
# that caused it is kept under build-fuzz/findings/. Prints the number of
# executions of each target.
#
#   fuzz/run.sh [SECONDS]      # default 60 seconds per target
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-${ZIDAZA_FUZZ_SECONDS:-60}}
targets=(seed_reader requirement whole_run playthrough seed_filter names_reader)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target zidaza_fuzzers

out=$root/build-fuzz/fuzz-runs
findings=$root/build-fuzz/findings
rm -rf "$out"
mkdir -p "$out" "$findings" "$out/tmp"
# whole_run works in a directory of its own under TMPDIR; after a finding it
# is left there as the failed run left it.
export TMPDIR=$out/tmp

pids=()
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the one in the repository is only read.
  mkdir -p "$out/corpus-$target"
  "$root/build-fuzz/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -error_exitcode=77 -timeout_exitcode=77 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" \
    "$out/corpus-$target" "$root/fuzz/corpus/$target" >"$out/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-12s %14s %8s  %s\n' target executions seconds result
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$target.log" | tail -n 1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$out/$target.log" | tail -n 1)
  result=ok
  if [ "$status" -ne 0 ]; then
    result="FINDING (exit status $status)"
    failed=1
  fi
  printf '%-12s %14s %8s  %s\n' "$target" "${runs:-?}" "${time:-?}" "$result"
done

if [ "$failed" -ne 0 ]; then
  for target in "${targets[@]}"; do
    if grep -q -E '^(SUMMARY|==[0-9]+==ERROR|finding:)|deadly signal' "$out/$target.log"; then
      echo "== $target: $out/$target.log"
      tail -n 60 "$out/$target.log"
    fi
  done
  echo "Findings kept in $findings:"
  ls -l "$findings"
  exit 1
fi
