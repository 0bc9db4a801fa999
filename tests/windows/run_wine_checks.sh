#!/usr/bin/env bash
# Checks the Windows build under wine, console only:
#  1. the end-to-end suite (build/zidaza_cli_tests) run against zidaza.exe,
#     expecting CR LF line ends on its console streams;
#  2. for a table of seeds, with and without more_upgrades, zidaza.exe writes
#     the very image that the Linux build writes, under the same name, and
#     shows the same text once each CR LF is read as LF.
# Builds the windows preset, and the default one when build/ lacks the
# program or the suite. Uses a wine prefix of its own under build-windows/,
# made on the first run (that takes a while; later runs reuse it).
#
#   tests/windows/run_wine_checks.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
started=$SECONDS

linux_exe=$root/build/zidaza
suite=$root/build/zidaza_cli_tests
windows_exe=$root/build-windows/zidaza.exe

echo "== build"
if [ ! -x "$linux_exe" ] || [ ! -x "$suite" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default
fi
cmake --preset windows >/dev/null
cmake --build --preset windows

wine=${ZIDAZA_WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine wine64 /usr/lib/wine/wine64; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine=$candidate
      break
    fi
  done
fi
if [ -z "$wine" ]; then
  echo "wine not found; install Debian's wine64 (or set ZIDAZA_WINE)" >&2
  exit 1
fi
export WINEPREFIX=${ZIDAZA_WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko: a console program needs neither, and they would be
# offered for download when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver_of_prefix() {
  local server
  server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  "$server" "$@" || true
}
trap 'wineserver_of_prefix -k' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver_of_prefix -w
fi
# One wine server for every run below, kept until the exit: a server that
# shuts down after each program can drop the next one's connection.
wineserver_of_prefix -p
echo "$("$wine" --version 2>/dev/null || echo wine), prefix $WINEPREFIX"

echo "== end-to-end suite against zidaza.exe"
suite_started=$SECONDS
ZIDAZA_EXE=$windows_exe ZIDAZA_EXE_WRAPPER=$wine ZIDAZA_EXPECT_CRLF=1 "$suite" --gtest_brief=1
echo "suite: $((SECONDS - suite_started)) s"

echo "== same images as the Linux build"
compare_started=$SECONDS
# Spread over the whole range, with the edges of the signed and unsigned
# readings, and two seeds given in their negative form.
seeds=(
  1 2 3 7 42 99 100 255 256 1000 1234 4096 9999 12345 31337 65535 65536 99999
  123456 1000000 1234567 9999999 16777215 16777216 20211225 87654321 100000000
  123456789 268435456 500000000 987654321 1000000000 1073741823 1073741824
  1500000000 1700000000 2000000000 2147483646 2147483647 2147483648 2147483649
  2500000000 3000000000 3141592653 3735928559 4000000000 4100000000 4294967040
  4294967294 4294967295 -42 -2147483648
)
work=$(mktemp -d "${TMPDIR:-/tmp}/zidaza-wine-XXXXXX")
head -c 131088 /dev/urandom >"$work/zq.nes"
failures=0
compared=0
for seed in "${seeds[@]}"; do
  for upgrades in "" u; do
    case_dir=$work/$seed${upgrades:+-$upgrades}
    mkdir -p "$case_dir/linux" "$case_dir/windows"
    cp "$work/zq.nes" "$case_dir/linux/"
    cp "$work/zq.nes" "$case_dir/windows/"
    linux_status=0
    windows_status=0
    (cd "$case_dir/linux" && "$linux_exe" "$seed" s $upgrades >../linux.out 2>../linux.err) ||
      linux_status=$?
    (cd "$case_dir/windows" && "$wine" "$windows_exe" "$seed" s $upgrades \
      >../windows.out 2>../windows.err </dev/null) || windows_status=$?
    problem=""
    if [ "$linux_status" -ne 0 ] || [ "$windows_status" -ne 0 ]; then
      problem="exit statuses $linux_status (Linux) and $windows_status (Windows)"
    elif [ -s "$case_dir/linux.err" ] || [ -s "$case_dir/windows.err" ]; then
      problem="messages on standard error"
    elif [ "$(ls "$case_dir/linux")" != "$(ls "$case_dir/windows")" ]; then
      problem="different files: $(ls "$case_dir/linux" | tr '\n' ' ')/ $(ls "$case_dir/windows" | tr '\n' ' ')"
    elif ! diff -r "$case_dir/linux" "$case_dir/windows" >/dev/null; then
      problem="different images"
    elif ! perl -pe 's/\n/\r\n/' "$case_dir/linux.out" | cmp -s - "$case_dir/windows.out"; then
      problem="different standard output (Windows must show each newline as CR LF)"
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
echo "compared $compared runs (${#seeds[@]} seeds, with and without u): $failures differ;" \
  "$((SECONDS - compare_started)) s"

echo "== replacing an existing output"
# The image goes to a temporary file beside zqr.nes and then takes its place
# with MoveFileExW; a name that leads to zq.nes itself (the same volume
# serial number and file index) is refused.
replace_failures=0
replace_check() { # what, then a test command that must succeed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what (kept in $work/replace)"
    replace_failures=$((replace_failures + 1))
  fi
}
mkdir -p "$work/replace/linux" "$work/replace/windows"
cp "$work/zq.nes" "$work/replace/linux/"
cp "$work/zq.nes" "$work/replace/windows/"
(cd "$work/replace/linux" && "$linux_exe" 42 >../linux.out)
cd "$work/replace/windows"
head -c 300000 /dev/zero >zqr.nes
replace_status=0
"$wine" "$windows_exe" 42 >../replace.out 2>../replace.err </dev/null || replace_status=$?
replace_check "a longer zqr.nes: status $replace_status" [ "$replace_status" -eq 0 ]
replace_check "a longer zqr.nes: messages on standard error" [ ! -s ../replace.err ]
replace_check "a longer zqr.nes is replaced by the Linux build's image" \
  cmp -s zqr.nes ../linux/zqr.nes
replace_check "a longer zqr.nes: the Linux build's standard output, with CR LF" \
  bash -c 'perl -pe "s/\n/\r\n/" ../linux.out | cmp -s - ../replace.out'
replace_check "no temporary file is left" [ "$(ls)" = "$(printf 'zq.nes\nzqr.nes')" ]
for link in hard symbolic; do
  rm -f zqr.nes
  if [ "$link" = hard ]; then ln zq.nes zqr.nes; else ln -s zq.nes zqr.nes; fi
  replace_status=0
  "$wine" "$windows_exe" 42 >../replace.out 2>../replace.err </dev/null || replace_status=$?
  replace_check "a $link link to zq.nes: status $replace_status" [ "$replace_status" -eq 1 ]
  replace_check "a $link link to zq.nes is refused" grep -q 'leads to zq.nes itself' ../replace.err
  replace_check "a $link link to zq.nes: zq.nes unchanged" cmp -s zq.nes "$work/zq.nes"
done
cd "$root"
echo "replacing: $replace_failures checks failed"
if [ "$failures" -ne 0 ] || [ "$replace_failures" -ne 0 ]; then
  exit 1
fi
rm -rf "$work"
echo "wine checks passed in $((SECONDS - started)) s"
