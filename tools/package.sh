#!/usr/bin/env bash
# Builds the release packages of zidaza, each from a build of its own, into
# build-package/:
#   zidaza-<version>-linux-x86_64.tar.gz   the release build with the page
#   zidaza-<version>-linux-aarch64.tar.gz  the aarch64 preset (cross-built)
#   zidaza_<version>_amd64.deb             cpack -G DEB of the x86-64 build
#   zidaza-<version>-windows-x86_64.zip    the windows preset (MinGW-w64)
# The version is the one of project() in CMakeLists.txt. Every program is
# static and stripped. Before packing, the aarch64 programs are run under
# qemu-user against the x86-64 ones on the seeds of
# tests/support/comparison_seeds.txt, with and without u: the same images,
# the same text and the same spoilers. lintian must find no error or
# warning in the .deb.
#
# Needs, beside the build's own tools: em++ and the node package acorn (the
# page), g++-aarch64-linux-gnu, qemu-user, g++-mingw-w64-x86-64-posix,
# lintian, zip, man-db (the manual pages as text for the zip).
#
#   tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-package
started=$SECONDS
# Every build uses what the machine has, unless the caller says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The archives' and the package's time stamps: the last commit's time.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export TZ=UTC

fail() {
  echo "package.sh: $*" >&2
  exit 1
}
for tool in qemu-aarch64 lintian zip gzip man col; do
  command -v "$tool" >/dev/null || fail "$tool is missing (see the list at the top of $0)"
done

mkdir -p "$out"
rm -rf "$out/stage" "$out/cpack" "$out"/zidaza[-_]*.tar.gz "$out"/zidaza[-_]*.deb "$out"/zidaza[-_]*.zip \
  "$out"/*.built

# Configures PRESET into build-package/NAME with the further arguments, builds
# the targets of BUILD_TARGETS (all when unset) and installs the result,
# stripped, into build-package/stage/NAME; then makes build-package/NAME.built,
# for checks that need only that build and can start before the packages are
# made (CI's under wine).
build() {
  local name=$1 preset=$2
  shift 2
  local step_started=$SECONDS
  echo "== $name: preset $preset into build-package/$name"
  cmake --preset "$preset" -B "$out/$name" "$@" >"$out/$name.configure.log" ||
    fail "configuring $name failed; see $out/$name.configure.log"
  local targets=()
  for target in ${BUILD_TARGETS:-all}; do
    targets+=(--target "$target")
  done
  cmake --build "$out/$name" "${targets[@]}" >"$out/$name.build.log" ||
    fail "building $name failed; see $out/$name.build.log"
  cmake --install "$out/$name" --prefix "$out/stage/$name" --strip >/dev/null
  touch "$out/$name.built"
  echo "   $((SECONDS - step_started)) s"
}

# Every package holds zidaza-census, the seed finder. Windows first, as the
# checks under wine wait for it alone; as the windows build preset: the
# three programs.
BUILD_TARGETS="zidaza zidaza-spoiler zidaza-census" build windows-x86_64 windows
build linux-x86_64 release -DZIDAZA_WEB=AUTO -DZIDAZA_BUILD_CENSUS=ON
[ -f "$out/stage/linux-x86_64/share/zidaza/zidaza.html" ] ||
  fail "the page was not built: $(grep 'zidaza page' "$out/linux-x86_64.configure.log" || echo 'see the configure log')"
build linux-aarch64 aarch64 -DZIDAZA_BUILD_CENSUS=ON

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$out/linux-x86_64/CPackConfig.cmake")
[ -n "$version" ] || fail "no version in $out/linux-x86_64/CPackConfig.cmake"
x86=$out/stage/linux-x86_64
arm=$out/stage/linux-aarch64
win=$out/stage/windows-x86_64

for program in "$x86"/bin/zidaza{,-spoiler,-census} "$arm"/bin/zidaza{,-spoiler,-census}; do
  file -b "$program" | grep -q 'statically linked' || fail "$program is not static: $(file -b "$program")"
done
qemu=(qemu-aarch64)
if ! file -b "$arm/bin/zidaza" | grep -q 'statically linked'; then
  qemu+=(-L /usr/aarch64-linux-gnu)
fi

echo "== aarch64 under qemu against x86-64"
. "$root/tests/support/compare_builds.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zidaza-qemu-XXXXXX")
stand_in_image "$work/zq.nes"
a_zidaza=("$x86/bin/zidaza") a_spoiler=("$x86/bin/zidaza-spoiler")
b_zidaza=("${qemu[@]}" "$arm/bin/zidaza") b_spoiler=("${qemu[@]}" "$arm/bin/zidaza-spoiler")
compare_builds "$work" x86_64 aarch64 same || fail "the aarch64 build differs from the x86-64 build"
rm -rf "$work"

# Lays out the files of an archive in build-package/stage/NAME-root/NAME/.
layout_dir() {
  local dir=$out/stage/$1-root/$1
  mkdir -p "$dir"
  echo "$dir"
}

# Packs build-package/stage/NAME-root/NAME as a .tar.gz or .zip with sorted
# entries and the time stamp of SOURCE_DATE_EPOCH.
pack() {
  local name=$1 kind=$2
  local top=$out/stage/$name-root
  find "$top" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  if [ "$kind" = tar ]; then
    tar -C "$top" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
      -cf - "$name" | gzip -9n >"$out/$name.tar.gz"
  else
    (cd "$top" && find "$name" | LC_ALL=C sort | zip -X -9 -q "$out/$name.zip" -@)
  fi
}

echo "== archives"
# Writes the players' guide in the form FORM (windows or linux) to FILE.
guide() {
  cmake -DFORM="$1" -DVERSION="$version" -DOUT="$2" -P "$root/packaging/players_guide.cmake" ||
    fail "writing the players' guide $2 failed"
}

# Linux: the programs, the page, the manual pages, the players' guide as
# README and LICENSE side by side, so that zq.nes can be put beside the
# programs.
for arch in x86_64 aarch64; do
  name=zidaza-$version-linux-$arch
  dir=$(layout_dir "$name")
  stage=$out/stage/linux-$arch
  cp "$stage"/bin/zidaza{,-spoiler,-census} "$dir/"
  cp "$x86/share/zidaza/zidaza.html" "$dir/"
  cp "$stage"/share/man/man1/zidaza{,-spoiler,-census}.1 "$dir/"
  cp "$stage/share/doc/zidaza/LICENSE" "$dir/"
  guide linux "$dir/README"
  pack "$name" tar
done

# Windows: the programs, the page, the players' guide as README.txt, the
# manual pages as plain text and the licence, all with CR LF line ends, and
# the launchers for a double click.
name=zidaza-$version-windows-x86_64
dir=$(layout_dir "$name")
cp "$win"/bin/zidaza{,-spoiler,-census}.exe "$dir/"
cp "$x86/share/zidaza/zidaza.html" "$dir/"
crlf() { perl -pe 's/\r?\n/\r\n/' "$1" >"$2"; }
guide windows "$dir/README.txt"
for page in zidaza zidaza-spoiler zidaza-census; do
  # The page's Windows form (the programs as .exe, the POSIX passages left
  # out), as plain ASCII text, 78 columns, without the terminal's bold and
  # underline.
  cmake -DIN="$root/man/$page.1" -DOUT="$out/stage/$page-windows.1" \
    -P "$root/packaging/windows_manual.cmake" || fail "the Windows form of $page.1 failed"
  LC_ALL=C.UTF-8 MANWIDTH=78 man -E ascii -l "$out/stage/$page-windows.1" 2>"$out/man-$page.log" | col -bx |
    perl -pe 's/\r?\n/\r\n/' >"$dir/$page-manual.txt"
  [ -s "$dir/$page-manual.txt" ] && [ ! -s "$out/man-$page.log" ] ||
    fail "the manual page $page.1 as text failed: $(cat "$out/man-$page.log")"
done
crlf "$win/share/doc/zidaza/LICENSE" "$dir/LICENSE.txt"
for launcher in "$root"/packaging/windows/*.bat; do
  crlf "$launcher" "$dir/$(basename "$launcher")"
done
pack "$name" zip

echo "== Debian package"
(cd "$out/linux-x86_64" && cpack -B "$out/cpack" >"$out/cpack.log") ||
  fail "cpack failed; see $out/cpack.log"
deb=zidaza_${version}_$(dpkg --print-architecture 2>/dev/null || echo amd64).deb
mv "$out/cpack/$deb" "$out/$deb"
# lintian warns when it runs as root; that note is not about the package.
lintian --fail-on error,warning "$out/$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian found errors or warnings in $deb"
echo "   lintian: no error, no warning"

echo "== packages in build-package/"
(cd "$out" && stat -c '%s bytes  %n' zidaza-"$version"-*.tar.gz "$deb" zidaza-"$version"-*.zip)
echo "package.sh: done in $((SECONDS - started)) s"
