#!/usr/bin/env bash
# Checks the Windows build under wine, console only:
#  1. the end-to-end suite (build/zidaza_cli_tests) run against zidaza.exe,
#     expecting CR LF line ends on its console streams;
#  2. for a table of seeds, with and without more_upgrades, zidaza.exe writes
#     the very image that the Linux build writes, under the same name, and
#     shows the same text once each CR LF is read as LF; and zidaza-spoiler.exe
#     prints the same CSV and notes as the Linux build, each LF as CR LF;
#  3. zidaza-census.exe writes the very JSON and SVG files of the Linux
#     build's census of a small range, in each form of the bulk engine that
#     both builds can run here, prints the same summary and --list, and
#     stops on Ctrl-C (wine turns SIGINT into the console's Ctrl-C) with the
#     figures so far marked partial and status 130.
# Builds the windows preset, and the default one when build/ lacks the
# program or the suite. Uses a wine prefix of its own under build-windows/,
# made on the first run (that takes a while; later runs reuse it).
# ZIDAZA_WINDOWS_BUILD names another build of the windows preset to check
# instead (CI's, of tools/package.sh), which is then not built again.
#
#   tests/windows/run_wine_checks.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
started=$SECONDS

linux_exe=$root/build/zidaza
linux_spoiler=$root/build/zidaza-spoiler
linux_census=$root/build/zidaza-census
suite=$root/build/zidaza_cli_tests
windows_build=${ZIDAZA_WINDOWS_BUILD:-}
windows_exe=${windows_build:-$root/build-windows}/zidaza.exe
windows_spoiler=${windows_build:-$root/build-windows}/zidaza-spoiler.exe
windows_census=${windows_build:-$root/build-windows}/zidaza-census.exe

echo "== build"
if [ ! -x "$linux_exe" ] || [ ! -x "$linux_spoiler" ] || [ ! -x "$linux_census" ] ||
  [ ! -x "$suite" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default
fi
if [ -z "$windows_build" ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows
fi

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

echo "== zidaza-census.exe against the Linux build"
census_started=$SECONDS
census_failures=0
census_check() { # what, then a test command that must succeed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: census: $what (kept in $work/census)"
    census_failures=$((census_failures + 1))
  fi
}
# Whether the summary FIRST, as the Windows build printed it (CR LF), is the
# summary SECOND of the Linux build, but for the line of the rate, which is
# the clock's.
same_summary() {
  cmp -s <(tr -d '\r' <"$1" | grep -v ' placements in .* a second$') \
    <(grep -v ' placements in .* a second$' "$2") &&
    perl -ne 'exit 1 unless /\r\n\z/' "$1"
}
mkdir -p "$work/census/linux" "$work/census/windows"
cd "$work/census"
census_args=(--range 1 30000 --upgrades both --threads 3 --json census.json --svg census.svg)
# Every form of the build, as the Linux build names them in its refusal of
# a form it lacks; one this processor cannot run is refused by both.
forms=$(ZIDAZA_BULK_FORM=none "$linux_census" --range 1 1 2>&1 |
  sed -n 's/.*; the forms are \(.*\)$/\1/p' | tr -d ',' || true)
census_check "the Linux build names its forms" [ -n "$forms" ]
for form in $forms; do
  if ! (cd linux && ZIDAZA_BULK_FORM=$form "$linux_census" "${census_args[@]}" >../linux.out \
    2>../linux.err); then
    census_check "form $form: the Linux build fails otherwise than for the processor" \
      grep -q 'this processor cannot run that form' linux.err
    census_status=0
    (cd windows && ZIDAZA_BULK_FORM=$form "$wine" "$windows_census" "${census_args[@]}" \
      >../windows.out 2>../windows.err </dev/null) || census_status=$?
    census_check "form $form: refused by the Windows build too" [ "$census_status" -eq 1 ]
    echo "form $form: this processor cannot run it; both builds refuse it"
    continue
  fi
  census_status=0
  (cd windows && ZIDAZA_BULK_FORM=$form "$wine" "$windows_census" "${census_args[@]}" \
    >../windows.out 2>../windows.err </dev/null) || census_status=$?
  census_check "form $form: status $census_status" [ "$census_status" -eq 0 ]
  census_check "form $form: messages on standard error" [ ! -s windows.err ]
  census_check "form $form: the JSON file of the Linux build" cmp -s linux/census.json windows/census.json
  census_check "form $form: the SVG file of the Linux build" cmp -s linux/census.svg windows/census.svg
  census_check "form $form: the summary of the Linux build, with CR LF" same_summary windows.out linux.out
  census_check "form $form: the summary names the form" grep -q "form: $form" linux.out
  echo "form $form: the same JSON, SVG and summary"
done
list_args=(--range 4294900000 4294967295 --list 4 --where spheres=5 --upgrades both --threads 2)
"$linux_census" "${list_args[@]}" >list-linux.out
census_status=0
"$wine" "$windows_census" "${list_args[@]}" >list-windows.out 2>list-windows.err </dev/null ||
  census_status=$?
census_check "--list: status $census_status" [ "$census_status" -eq 0 ]
census_check "--list: the Linux build's list, with CR LF" \
  bash -c 'perl -pe "s/\n/\r\n/" list-linux.out | cmp -s - list-windows.out'
census_check "--list: seeds shown negative, as the seed line shows them" \
  grep -q -E '^ *-[0-9]+  u  .* zidaza -[0-9]+ u, check code ' list-linux.out
# Ctrl-C: once the JSON file's temporary file exists the census runs; wine
# hands the SIGINT to the console's control handler.
rm -f windows/census.json windows/census.svg
(cd windows && exec "$wine" "$windows_census" --range all --threads 2 --json census.json \
  >../stop.out 2>../stop.err </dev/null) &
census_pid=$!
waited=0
until compgen -G 'windows/census.json.*.tmp' >/dev/null || [ "$waited" -ge 600 ]; do
  sleep 0.1
  waited=$((waited + 1))
done
if ! compgen -G 'windows/census.json.*.tmp' >/dev/null; then
  census_check "the census made no temporary file in a minute" false
  kill -KILL "$census_pid"
fi
kill -INT "$census_pid"
census_status=0
wait "$census_pid" || census_status=$?
census_check "Ctrl-C: status $census_status" [ "$census_status" -eq 130 ]
census_check "Ctrl-C: the summary says PARTIAL" grep -q '(PARTIAL: stopped before the end' stop.out
census_check "Ctrl-C: the JSON file is written, marked partial" python3 -c '
import json, sys
document = json.load(open("windows/census.json"))
sys.exit(0 if document["partial"] is True and document["runs"][0]["seeds"] > 0 else 1)'
census_check "Ctrl-C: no temporary file is left" [ "$(ls windows)" = census.json ]
cd "$root"
echo "census: $census_failures checks failed; $((SECONDS - census_started)) s"
if [ "$failures" -ne 0 ] || [ "$replace_failures" -ne 0 ] || [ "$census_failures" -ne 0 ]; then
  exit 1
fi
rm -rf "$work"
echo "wine checks passed in $((SECONDS - started)) s"
