#!/usr/bin/env bash
# Where the threads of a census spend their time, from the kernel's own
# accounts rather than wall time, so that a machine loaded by other jobs
# still gives figures that mean something: for each thread of the process,
# /proc/PID/task/TID/schedstat's time on a CPU and time waiting for one
# (runnable, on a run queue: the machine's load), sampled every 0.1 s until
# the thread ends; what is left of its life is time it waited on the
# census itself (asleep: a lock, the end of the work, the merge). Also the
# CPU time a placement takes, which grows when the threads slow each other
# down on a CPU (memory, caches, shared cores).
#
#   tools/census_thread_waits.sh CENSUS THREADS FIRST LAST [census options...]
#
# e.g. tools/census_thread_waits.sh build/zidaza-census 15 1 30000000 --upgrades both
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 CENSUS THREADS FIRST LAST [census options...]" >&2
  exit 2
fi
census=$1 threads=$2 first=$3 last=$4
shift 4
samples=$(mktemp)
trap 'rm -f "$samples"' EXIT

start_ns=$(date +%s%N)
"$census" --range "$first" "$last" --threads "$threads" "$@" >/dev/null &
pid=$!
# Lines "TID NOW_NS RUN_NS QUEUE_NS": the last sample of each thread is its
# account at its end, within a sampling period.
while kill -0 "$pid" 2>/dev/null; do
  now=$(date +%s%N)
  for task in /proc/"$pid"/task/*; do
    # A thread may end between the listing and the read.
    if { read -r run queue _ <"$task/schedstat"; } 2>/dev/null; then
      echo "${task##*/} $now $run $queue"
    fi
  done >>"$samples"
  sleep 0.1
done
wait "$pid"
end_ns=$(date +%s%N)

awk -v pid="$pid" -v start="$start_ns" -v end="$end_ns" -v threads="$threads" \
    -v seeds="$(( last - first + 1 ))" -v settings="$(printf '%s\n' "$@" | grep -qxE 'on|off' && echo 1 || echo 2)" '
  {
    if (!($1 in born)) { born[$1] = $2 }
    died[$1] = $2; run[$1] = $3; queue[$1] = $4
  }
  END {
    wall = (end - start) / 1e9
    n = 0
    for (t in run) {
      if (t == pid) { continue }
      n++
      life = (died[t] - born[t]) / 1e9
      total_life += life; total_run += run[t] / 1e9; total_queue += queue[t] / 1e9
      if (n == 1 || died[t] < first_end) { first_end = died[t] }
      if (n == 1 || died[t] > last_end) { last_end = died[t] }
    }
    asleep = total_life - total_run - total_queue
    if (asleep < 0) { asleep = 0 }
    placements = seeds * settings
    printf "threads %d (seen %d), wall %.2f s, %d placements\n", threads, n, wall, placements
    printf "  worker threads, summed: alive %.2f s, on a CPU %.2f s (%.1f%%), waiting for a CPU %.2f s (%.1f%%), asleep %.2f s (%.1f%%)\n",
      total_life, total_run, 100 * total_run / total_life, total_queue, 100 * total_queue / total_life,
      asleep, 100 * asleep / total_life
    printf "  CPU time a placement: %.3f us; the threads ended within %.2f s of each other; the main thread ran %.3f s\n",
      1e6 * total_run / placements, (last_end - first_end) / 1e9, run[pid] / 1e9
  }' "$samples"
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
