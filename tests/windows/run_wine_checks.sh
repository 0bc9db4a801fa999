#!/usr/bin/env bash
# Checks the Windows build under wine, console only:
#  1. the end-to-end suite (build/zidaza_cli_tests) run against zidaza.exe,
#     expecting CR LF line ends on its console streams;
#  2. for a table of seeds, with and without more_upgrades, zidaza.exe writes
#     the very image that the Linux build writes, under the same name, and
#     shows the same text once each CR LF is read as LF; and zidaza-spoiler.exe
#     prints the same CSV and notes as the Linux build, each LF as CR LF.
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
linux_spoiler=$root/build/zidaza-spoiler
suite=$root/build/zidaza_cli_tests
windows_exe=$root/build-windows/zidaza.exe
windows_spoiler=$root/build-windows/zidaza-spoiler.exe

echo "== build"
if [ ! -x "$linux_exe" ] || [ ! -x "$linux_spoiler" ] || [ ! -x "$suite" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default
fi
cmake --preset windows >/dev/null
cmake --build --preset windows

. "$root/tests/windows/wine_env.sh"

echo "== end-to-end suite against zidaza.exe"
suite_started=$SECONDS
ZIDAZA_EXE=$windows_exe ZIDAZA_EXE_WRAPPER=$wine ZIDAZA_EXPECT_CRLF=1 "$suite" --gtest_brief=1
echo "suite: $((SECONDS - suite_started)) s"

echo "== same images and spoilers as the Linux build"
. "$root/tests/support/compare_builds.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zidaza-wine-XXXXXX")
stand_in_image "$work/zq.nes"
a_zidaza=("$linux_exe") a_spoiler=("$linux_spoiler")
b_zidaza=("$wine" "$windows_exe") b_spoiler=("$wine" "$windows_spoiler")
failures=0
compare_builds "$work" linux windows crlf || failures=1

echo "== replacing an existing output"
# The image goes to a temporary file beside zqr.nes and then takes its place
# with MoveFileExW; a name that leads to zq.nes itself (the same volume
# serial number and file index) is refused. The spoiler's patch takes its
# place the same way.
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
# zidaza-spoiler's patch is replaced in the same way.
rm -f zqr.nes
(cd ../linux && "$linux_spoiler" 42 u --ips race.ips >/dev/null)
printf 'an older patch\n' >race.ips
replace_status=0
"$wine" "$windows_spoiler" 42 u --ips race.ips >../replace.out 2>../replace.err </dev/null ||
  replace_status=$?
replace_check "an existing patch: status $replace_status" [ "$replace_status" -eq 0 ]
replace_check "an existing patch is replaced by the Linux build's patch" \
  cmp -s race.ips ../linux/race.ips
replace_check "no temporary file is left beside the patch" \
  [ "$(ls)" = "$(printf 'race.ips\nzq.nes')" ]
cd "$root"
echo "replacing: $replace_failures checks failed"
if [ "$failures" -ne 0 ] || [ "$replace_failures" -ne 0 ]; then
  exit 1
fi
rm -rf "$work"
echo "wine checks passed in $((SECONDS - started)) s"
