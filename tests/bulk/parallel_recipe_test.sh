#!/bin/bash
# The several-hosts recipe of docs/performance.md, run for real on this host
# alone: GNU parallel gives each job a range (the last one cut at the end of
# the space, as at 2^32 - 1), each writes its part, the parts are merged,
# and the merged figures must be those of one run over the whole range.
#
# Usage: parallel_recipe_test.sh ZIDAZA_CENSUS WORK_DIR
# Exits 77 (skipped) when GNU parallel is missing.
set -u
census=$1
work=$2

if ! command -v parallel >/dev/null 2>&1; then
  echo "skipped: GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
if ! parallel --version 2>/dev/null | head -n 1 | grep -q '^GNU parallel'; then
  echo "skipped: the parallel command here is not GNU parallel"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/home" "$work/tmp" || exit 1
cd "$work" || exit 1
# parallel keeps its own files under $HOME and $TMPDIR: the test's folder.
export HOME="$work/home" TMPDIR="$work/tmp"

# 5 ranges of 700 seeds from 1, the last cut at 3,000: the recipe's 16
# ranges of 2^28 seeds, the last cut at 4294967295, made small.
parts=5 size=700 top=3000
export CENSUS="$census" SIZE=$size TOP=$top
if ! seq 0 $((parts - 1)) | parallel --will-cite --halt now,fail=1 \
  'f=$(( {} * SIZE + 1 )); l=$(( f + SIZE - 1 )); [ $l -gt $TOP ] && l=$TOP;
   "$CENSUS" --range $f $l --json part-{}.json >part-{}.txt'; then
  echo "FAIL: a job of the recipe failed"
  exit 1
fi
"$census" --merge part-*.json --json all.json --svg all.svg >merged.txt || {
  echo "FAIL: the merge failed"
  exit 1
}
"$census" --range 1 $top --json one.json --svg one.svg >one.txt || {
  echo "FAIL: the single run failed"
  exit 1
}

status=0
for f in json svg; do
  if ! cmp -s all.$f one.$f; then
    echo "FAIL: the merged $f differs from one run's"
    diff all.$f one.$f | head -n 20
    status=1
  fi
done
# The printed figures too, but for the time and rate of the run.
if ! diff <(grep -v ' placements in ' merged.txt) <(grep -v ' placements in ' one.txt); then
  echo "FAIL: the merged summary differs from one run's"
  status=1
fi
if [ "$(ls part-*.json | wc -l)" -ne $parts ]; then
  echo "FAIL: not every job wrote its part"
  status=1
fi
if [ $status -eq 0 ]; then
  cd / && rm -rf "$work"
  echo "the merged parts equal one run over seeds 1 to $top"
fi
exit $status
