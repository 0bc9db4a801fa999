#!/usr/bin/env bash
# Uses the packages that tools/package.sh wrote into build-package/ as a
# player would, each in a fresh directory, and compares every image they
# write with the one build/zidaza (the default build) writes for the same
# stand-in image and arguments:
#  1. the Linux archives, unpacked: zidaza and zidaza-spoiler, the aarch64
#     ones under qemu-user (with nothing of the target system, since they
#     are static), the manual pages and the players' guide;
#  2. the Debian package: dpkg -i, zidaza-spoiler 42, man -w zidaza, a run of
#     zidaza, then dpkg -r, after which nothing of it is left;
#  3. the Windows zip under wine: zidaza.exe, each launcher through cmd /c
#     with its pause fed a key, the players' guide and the manuals as text.
# Each package's guide must be plain text for players, with the race line
# that its own zidaza-spoiler confirms, naming only files that it holds.
# The Debian package step installs into /usr, so it needs root (CI runs as
# root), and it refuses to run when a package zidaza is installed already.
#
#   tests/packages/check_packages.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
started=$SECONDS
packages=$root/build-package
linux_exe=$root/build/zidaza
linux_spoiler=$root/build/zidaza-spoiler

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -x "$linux_exe" ] && [ -x "$linux_spoiler" ] ||
  fail "build/zidaza and build/zidaza-spoiler are missing: run cmake --workflow --preset default"
shopt -s nullglob
tarballs=("$packages"/zidaza-*-linux-x86_64.tar.gz)
shopt -u nullglob
[ "${#tarballs[@]}" -eq 1 ] || fail "no single build-package/zidaza-*-linux-x86_64.tar.gz: run tools/package.sh"
version=${tarballs[0]##*/zidaza-}
version=${version%-linux-x86_64.tar.gz}
deb=$packages/zidaza_${version}_amd64.deb
zip=$packages/zidaza-$version-windows-x86_64.zip
echo "packages of version $version"

work=$(mktemp -d "${TMPDIR:-/tmp}/zidaza-packages-XXXXXX")
# A stand-in for the cartridge image: any bytes of its size will do.
. "$root/tests/support/compare_builds.sh"
stand_in_image "$work/zq.nes"

# Runs build/zidaza with the arguments in a fresh directory holding the
# stand-in image, and prints that directory.
reference_run() {
  local dir
  dir=$(mktemp -d "$work/reference-XXXXXX")
  cp "$work/zq.nes" "$dir/"
  (cd "$dir" && "$linux_exe" "$@" >"$dir/stdout") || fail "build/zidaza $* failed"
  echo "$dir"
}

# Fails unless the image NAME in directory DIR is the one build/zidaza writes
# with the arguments that follow.
expect_image() {
  local dir=$1 name=$2
  shift 2
  local reference
  reference=$(reference_run "$@")
  [ -f "$dir/$name" ] || fail "$dir: no $name written (arguments $*)"
  cmp -s "$dir/$name" "$reference/$name" || fail "$dir/$name differs from what build/zidaza $* writes"
  cmp -s "$dir/zq.nes" "$work/zq.nes" || fail "$dir/zq.nes was changed"
}

# Fails unless directory DIR holds exactly the files that follow.
expect_files() {
  local dir=$1
  shift
  local expected listed
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  listed=$(cd "$dir" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
  [ "$listed" = "$expected" ] || fail "$dir holds: $(echo $listed); expected: $(echo $expected)"
}

# Fails unless the players' guide FILE is written for players: plain ASCII,
# nothing about building or the repository, and every file it names (a
# bare name: in DIR; a path: on this machine) there, but for the images and
# patches a player makes. The race line's check code must be the one that
# SPOILER (a command, with its words) prints for 42 u.
expect_guide() {
  local file=$1 dir=$2
  shift 2
  [ -s "$file" ] || fail "no players' guide $file"
  LC_ALL=C grep -n '[^[:print:][:space:]]' "$file" && fail "$file holds other than plain ASCII"
  grep -n -i -E 'cmake|apt-get install|build/|\.md\b|\b(src|tests|docs|tools)/|github|git clone' "$file" &&
    fail "$file speaks of building or the repository"
  local named
  for named in $(grep -o -E '(\.?/[A-Za-z0-9_./-]+|\b[A-Za-z0-9_-]+\.(txt|bat|exe|html|1))\b' "$file" | sort -u); do
    case $named in
      ./*) [ -e "$dir/${named#./}" ] || fail "$file names $named, which the package lacks" ;;
      /*) [ -e "$named" ] || fail "$file names $named, which is not there" ;;
      *) [ -e "$dir/$named" ] || fail "$file names $named, which the package lacks" ;;
    esac
  done
  local code
  code=$("$@" 42 u --check-code 2>/dev/null | tr -d '\r')
  grep -q "zidaza 42 u, check code $code" "$file" || fail "$file's race line is not that of 42 u ($code)"
}

echo "== the Linux archives"
for arch in x86_64 aarch64; do
  name=zidaza-$version-linux-$arch
  dir=$work/$arch
  mkdir "$dir"
  tar -C "$dir" -xzf "$packages/$name.tar.gz"
  expect_files "$dir" "$name" "$name/"{LICENSE,README,zidaza,zidaza-spoiler,zidaza-census,zidaza.1,zidaza-spoiler.1,zidaza-census.1,zidaza.html}
  top=$dir/$name
  run=()
  if [ "$arch" = aarch64 ]; then
    # No -L: a static program needs nothing of the target system.
    run=(qemu-aarch64)
  fi
  expect_guide "$top/README" "$top" "${run[@]}" "$top/zidaza-spoiler"
  grep -q '^  \./zidaza 1797816243 s$' "$top/README" || fail "$arch: the guide lacks ./zidaza 1797816243 s"
  cp "$work/zq.nes" "$top/"
  (cd "$top" && "${run[@]}" ./zidaza 42 s u >"$dir/zidaza.out") || fail "$arch: ./zidaza 42 s u failed"
  expect_image "$top" zqr42.nes 42 s u
  cmp -s "$dir/zidaza.out" "$(reference_run 42 s u)/stdout" || fail "$arch: zidaza says otherwise than build/zidaza"
  "${run[@]}" "$top/zidaza-spoiler" 42 u >"$dir/spoiler.out" || fail "$arch: zidaza-spoiler 42 u failed"
  "$linux_spoiler" 42 u | cmp -s - "$dir/spoiler.out" || fail "$arch: zidaza-spoiler 42 u differs from build/'s"
  [ "$("${run[@]}" "$top/zidaza-spoiler" --version)" = "zidaza-spoiler $version" ] ||
    fail "$arch: zidaza-spoiler --version does not say $version"
  for page in zidaza zidaza-spoiler zidaza-census; do
    man -l "$top/$page.1" 2>&1 >/dev/null | grep . && fail "$arch: man -l $page.1 warns"
  done
  "${run[@]}" "$top/zidaza-census" --range 1 3000 --upgrades both --threads 2 >"$dir/census.out" ||
    fail "$arch: zidaza-census --range 1 3000 failed"
  "$root/build/zidaza-census" --range 1 3000 --upgrades both --threads 2 |
    grep -v ' placements in .* a second$' | grep -v 'placed by the bulk engine' |
    cmp -s - <(grep -v ' placements in .* a second$' "$dir/census.out" | grep -v 'placed by the bulk engine') ||
    fail "$arch: zidaza-census gives other figures than build/'s"
  echo "$arch: files, zidaza 42 s u, zidaza-spoiler 42 u, --version and the manual pages as expected"
done

echo "== the Debian package"
[ "$(id -u)" -eq 0 ] || fail "installing the .deb needs root (CI runs as root)"
if dpkg-query -W -f='${Status}' zidaza 2>/dev/null | grep -q 'installed'; then
  fail "a package zidaza is installed already; this check would remove it"
fi
# Every path of the package, and which of them exist before the install:
# after dpkg -r exactly those may exist.
mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$')
existed_before=$(for path in "${paths[@]}"; do [ -e "$path" ] && echo "$path"; done || true)
dpkg -i "$deb" >"$work/dpkg-install.log" || fail "dpkg -i failed: $(cat "$work/dpkg-install.log")"
[ "$(dpkg-query -W -f='${Status} ${Version}' zidaza)" = "install ok installed $version" ] ||
  fail "dpkg says: $(dpkg-query -W -f='${Status} ${Version}' zidaza)"
[ "$(command -v zidaza-spoiler)" = /usr/bin/zidaza-spoiler ] || fail "zidaza-spoiler is not /usr/bin/zidaza-spoiler"
zidaza-spoiler 42 >"$work/deb-spoiler.out" || fail "zidaza-spoiler 42 failed"
"$linux_spoiler" 42 | cmp -s - "$work/deb-spoiler.out" || fail "the installed zidaza-spoiler 42 differs from build/'s"
for page in zidaza zidaza-spoiler zidaza-census; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page says '$(man -w "$page" 2>&1)'"
done
zidaza-census --range 1 10 --list 1 >/dev/null || fail "the installed zidaza-census --list failed"
mkdir "$work/deb-run"
cp "$work/zq.nes" "$work/deb-run/"
expect_guide /usr/share/doc/zidaza/README /usr/share/zidaza zidaza-spoiler
grep -q '^  zidaza 1797816243 s$' /usr/share/doc/zidaza/README || fail "the guide lacks zidaza 1797816243 s"
(cd "$work/deb-run" && zidaza 42 s >/dev/null) || fail "the installed zidaza 42 s failed"
expect_image "$work/deb-run" zqr42.nes 42 s
cmp -s /usr/share/zidaza/zidaza.html "$work/x86_64/zidaza-$version-linux-x86_64/zidaza.html" ||
  fail "/usr/share/zidaza/zidaza.html is not the page of the archives"
dpkg -r zidaza >"$work/dpkg-remove.log" || fail "dpkg -r failed: $(cat "$work/dpkg-remove.log")"
status=$(dpkg-query -W -f='${Status}' zidaza 2>/dev/null || true)
case $status in
  "" | *not-installed) ;;
  *) fail "after dpkg -r, dpkg says: $status" ;;
esac
exists_after=$(for path in "${paths[@]}"; do [ -e "$path" ] && echo "$path"; done || true)
[ "$exists_after" = "$existed_before" ] ||
  fail "left after dpkg -r: $(comm -13 <(echo "$existed_before") <(echo "$exists_after") | tr '\n' ' ')"
man -w zidaza >/dev/null 2>&1 && fail "man -w zidaza still finds a page after dpkg -r"
echo "dpkg -i, zidaza-spoiler 42, man -w, zidaza 42 s, dpkg -r: as expected, ${#paths[@]} paths gone"

echo "== the Windows zip under wine"
. "$root/tests/windows/wine_env.sh"
name=zidaza-$version-windows-x86_64
dir=$work/windows
mkdir "$dir"
(cd "$dir" && unzip -q "$zip")
launchers=(randomize.bat randomize-more-upgrades.bat)
texts=(README.txt LICENSE.txt zidaza-manual.txt zidaza-spoiler-manual.txt zidaza-census-manual.txt)
expect_files "$dir" "$name" "$name/"{zidaza.exe,zidaza-spoiler.exe,zidaza-census.exe,zidaza.html} "${texts[@]/#/$name/}" \
  "${launchers[@]/#/$name/}"
top=$dir/$name
expect_guide "$top/README.txt" "$top" "$wine" "$top/zidaza-spoiler.exe"
for line in 'zidaza.exe 1797816243 s' 'zidaza-spoiler.exe 42 u --check-code' 'randomize.bat'; do
  grep -q -F "$line" "$top/README.txt" || fail "README.txt lacks $line"
done
for page in zidaza zidaza-spoiler zidaza-census; do
  grep -q -E "^ +$page +- " "$top/$page-manual.txt" || fail "$page-manual.txt is not the manual of $page"
  grep -q "$page.exe" "$top/$page-manual.txt" || fail "$page-manual.txt does not name $page.exe"
  # Written for Windows: nothing of a POSIX system, and the other manuals
  # named by their files, not as zidaza-spoiler(1).
  grep -n -i -E 'strtoul|fifo|/usr/|/dev/|\bjq\b|SIGHUP|SIGTERM|SIGPIPE|~/' "$top/$page-manual.txt" &&
    fail "$page-manual.txt holds words of POSIX systems"
  grep -n -E '[a-z]\([0-9]\)' "$top/$page-manual.txt" && fail "$page-manual.txt names a manual page"
done
# The guide covers what players use.
for words in 'zidaza-census.exe --range all --list' 'Tracker' 'Hints' 'Copy board link' 'Find a seed' \
  'PopTracker' 'Documents\PopTracker\packs' 'right click' '--json' '--check-code --ips race.ips'; do
  grep -q -F -- "$words" "$top/README.txt" || fail "README.txt lacks $words"
done
"$wine" "$top/zidaza-census.exe" --range 4294967000 4294967295 --list 2 </dev/null | tr -d '\r' |
  cmp -s - <("$root/build/zidaza-census" --range 4294967000 4294967295 --list 2) ||
  fail "zidaza-census.exe --list says otherwise than build/zidaza-census"
for text in "${texts[@]}" "${launchers[@]}"; do
  perl -ne 'exit 1 unless /\r\n\z/' "$top/$text" || fail "$text has a line that does not end in CR LF"
done
cp "$work/zq.nes" "$top/"
(cd "$top" && "$wine" zidaza.exe 42 s >"$dir/zidaza.out" </dev/null) || fail "wine zidaza.exe 42 s failed"
expect_image "$top" zqr42.nes 42 s
perl -pe 's/\n/\r\n/' "$(reference_run 42 s)/stdout" | cmp -s - "$dir/zidaza.out" ||
  fail "zidaza.exe 42 s says otherwise than build/zidaza (each newline as CR LF)"
rm "$top/zqr42.nes"
for launcher in "${launchers[@]}"; do
  case $launcher in
    randomize.bat) words=(s) ;;
    randomize-more-upgrades.bat) words=(s u) ;;
  esac
  # Started from another folder, as a shortcut might: the launcher works in
  # its own. The Enter key ends the pause.
  output=$dir/$launcher.out
  (cd "$work" && printf '\r\n' | timeout 120 "$wine" cmd /c "$("$wine" winepath -w "$top/$launcher" 2>/dev/null)" \
    >"$output" 2>"$dir/$launcher.err") || fail "$launcher failed: $(cat "$output" "$dir/$launcher.err")"
  seed=$(sed -n 's/^Your seed number is: \(-\{0,1\}[0-9]*\)\r$/\1/p' "$output")
  [ -n "$seed" ] || fail "$launcher showed no seed: $(cat "$output")"
  grep -q 'Generating a seed based on time' "$output" || fail "$launcher did not take the clock"
  grep -q 'Press any key to continue' "$output" || fail "$launcher did not pause"
  race_line=$("$linux_spoiler" "$seed" "${words[@]}" --race-line 2>/dev/null)
  grep -q -F "$race_line"$'\r' "$output" || fail "$launcher did not end with the race line $race_line"
  expect_image "$top" "zqr$seed.nes" "$seed" "${words[@]}"
  rm "$top/zqr$seed.nes"
  echo "$launcher: zidaza.exe ${words[*]} wrote zqr$seed.nes, the image of build/zidaza $seed ${words[*]}, showed \"$race_line\", then paused"
done
# Nothing else is left in the folder: only what the zip held, and zq.nes.
expect_files "$top" zidaza.exe zidaza-spoiler.exe zidaza-census.exe zidaza.html zq.nes "${texts[@]}" "${launchers[@]}"

rm -rf "$work"
echo "package checks passed in $((SECONDS - started)) s"
