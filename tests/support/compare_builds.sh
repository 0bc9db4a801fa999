# Sourced by the scripts that compare two builds of zidaza:
# tests/windows/run_wine_checks.sh (Windows under wine) and tools/package.sh
# (aarch64 under qemu-user); tests/packages/check_packages.sh takes its
# stand-in image from here too.

compare_builds_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# stand_in_image FILE: random bytes of the expected image's size, the one
# src/core/image.h gives.
stand_in_image() {
  local size
  size=$(sed -n 's/.*EXPECTED_IMAGE_SIZE = \([0-9]*\);.*/\1/p' "$compare_builds_root/src/core/image.h")
  [ -n "$size" ] || {
    echo "no EXPECTED_IMAGE_SIZE in src/core/image.h" >&2
    return 1
  }
  head -c "$size" /dev/urandom >"$1"
}

# compare_builds WORK A B LINE_ENDS: for every seed of
# tests/support/comparison_seeds.txt, with and without u, runs zidaza (the
# arrays a_zidaza and b_zidaza: the command of build A and of build B) in a
# fresh folder of WORK holding a copy of WORK/zq.nes, and zidaza-spoiler
# --csv (a_spoiler, b_spoiler). Both builds must succeed, zidaza with nothing
# on standard error, write the same files byte for byte and print the same
# text, B each newline as CR LF when LINE_ENDS is crlf. Prints each
# difference (its folder kept) and a summary; fails when any differ.
compare_builds() {
  local work=$1 a=$2 b=$3 line_ends=$4
  local seeds seed upgrades case_dir a_status b_status problem failures=0 compared=0
  local started=$SECONDS
  read -r -a seeds <<<"$(sed 's/#.*//' "$compare_builds_root/tests/support/comparison_seeds.txt" | tr '\n' ' ')"
  # Whether file $1 of build A is file $2 of build B, line ends apart.
  same_text() {
    if [ "$line_ends" = crlf ]; then
      perl -pe 's/\n/\r\n/' "$1" | cmp -s - "$2"
    else
      cmp -s "$1" "$2"
    fi
  }
  for seed in "${seeds[@]}"; do
    for upgrades in "" u; do
      case_dir=$work/$seed${upgrades:+-$upgrades}
      mkdir -p "$case_dir/$a" "$case_dir/$b"
      cp "$work/zq.nes" "$case_dir/$a/"
      cp "$work/zq.nes" "$case_dir/$b/"
      a_status=0
      b_status=0
      (cd "$case_dir/$a" && "${a_zidaza[@]}" "$seed" s $upgrades >../$a.out 2>../$a.err </dev/null) ||
        a_status=$?
      (cd "$case_dir/$b" && "${b_zidaza[@]}" "$seed" s $upgrades >../$b.out 2>../$b.err </dev/null) ||
        b_status=$?
      # A program that ends with status 1 having written nothing at all, not
      # even its first line, never ran its own code: on a loaded machine
      # wine has been seen to give up starting one. It is run once more, and
      # said so; a second such end is a failure as any other.
      if [ "$b_status" -eq 1 ] && [ ! -s "$case_dir/$b.out" ] && [ ! -s "$case_dir/$b.err" ] &&
        [ -z "$(ls "$case_dir/$b" | grep -v '^zq\.nes$')" ]; then
        echo "note: seed $seed ${upgrades:+with u }: $b wrote nothing and ended with status 1; run once more"
        b_status=0
        (cd "$case_dir/$b" && "${b_zidaza[@]}" "$seed" s $upgrades >../$b.out 2>../$b.err </dev/null) ||
          b_status=$?
      fi
      "${a_spoiler[@]}" "$seed" $upgrades --csv >"$case_dir/$a.csv" 2>"$case_dir/$a.csv.err" </dev/null ||
        a_status=$?
      "${b_spoiler[@]}" "$seed" $upgrades --csv >"$case_dir/$b.csv" 2>"$case_dir/$b.csv.err" </dev/null ||
        b_status=$?
      problem=""
      if [ "$a_status" -ne 0 ] || [ "$b_status" -ne 0 ]; then
        problem="exit statuses $a_status ($a) and $b_status ($b)"
      elif [ -s "$case_dir/$a.err" ] || [ -s "$case_dir/$b.err" ]; then
        problem="messages of zidaza on standard error"
      elif [ "$(ls "$case_dir/$a")" != "$(ls "$case_dir/$b")" ]; then
        problem="different files: $(ls "$case_dir/$a" | tr '\n' ' ')/ $(ls "$case_dir/$b" | tr '\n' ' ')"
      elif ! diff -r "$case_dir/$a" "$case_dir/$b" >/dev/null; then
        problem="different images"
      elif ! same_text "$case_dir/$a.out" "$case_dir/$b.out"; then
        problem="different output of zidaza"
      elif ! same_text "$case_dir/$a.csv" "$case_dir/$b.csv" ||
        ! same_text "$case_dir/$a.csv.err" "$case_dir/$b.csv.err"; then
        problem="different output of zidaza-spoiler --csv"
      fi
      compared=$((compared + 1))
      if [ -n "$problem" ]; then
        echo "FAIL: seed $seed ${upgrades:+with u }: $problem (kept in $case_dir)"
        failures=$((failures + 1))
      else
        rm -rf "$case_dir"
      fi
    done
  done
  echo "   compared $compared runs of both programs (${#seeds[@]} seeds, with and without u):" \
    "$failures differ; $((SECONDS - started)) s"
  [ "$failures" -eq 0 ]
}
