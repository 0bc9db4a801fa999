#!/usr/bin/env bash
# Builds and tests the current commit on a fresh Debian 12 system, exactly
# as the README tells a newcomer to:
#  1. debootstrap --variant=minbase bookworm into a new directory, from the
#     Debian mirror that this machine's apt uses (with sudo, which the
#     README's set-up command is written for);
#  2. the commit (HEAD, via git archive; changes not committed are not in
#     it) unpacked into /root/zidaza there;
#  3. the first code block of the README's "Building from source" run as
#     it stands, inside chroot, in /root/zidaza;
#  4. fails unless ctest ran, every test passed and none was skipped but the
#     page's browser test (web_page) and the census's copies for a form of the
#     bulk engine that the processor cannot run.
#  5. with ZIDAZA_FRESH_THEN=FILE, then runs the bash script FILE there too,
#     in /root/zidaza on the build the README's commands made (CI's own
#     checks of that build), and fails when it fails.
# /proc, /dev/pts and /dev/shm are mounted in the new system while it runs
# and unmounted afterwards, whatever happens; the directory is removed
# unless ZIDAZA_FRESH_KEEP=1. Needs root, debootstrap and the network.
#
#   tests/fresh/check_fresh_machine.sh [WORK_PARENT]   (default /var/tmp)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
started=$SECONDS

fail() {
  echo "check_fresh_machine: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"
command -v debootstrap >/dev/null || fail "debootstrap is missing (Debian package debootstrap)"

# The first Debian archive of apt's sources (deb822 URIs: or one-line deb).
mirror=$( (cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
  2>/dev/null || true) | awk '
    /^URIs:/ && $2 ~ /\/debian\/?$/ { print $2; exit }
    /^deb / { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i ~ /\/debian\/?$/) { print $i; exit } }')
[ -n "$mirror" ] || fail "no Debian archive in /etc/apt/sources.list*"

# The commands as the README gives them: the first code block after the
# heading "## Building from source".
commands=$(awk '
  /^## / { in_section = ($0 == "## Building from source") }
  in_section && /^```/ { if (in_block) exit; in_block = 1; next }
  in_block { print }' README.md)
[ -n "$commands" ] || fail "README.md has no code block under \"## Building from source\""
echo "== the README's commands"
printf '%s\n' "$commands"

work=$(mktemp -d "${1:-/var/tmp}/zidaza-fresh-XXXXXX")
target=$work/debian

# Unmounts whatever is mounted under the new system, deepest first, and
# removes it only when nothing is mounted there any more.
clean_up() {
  local status=$?
  local mount_point left=""
  while read -r mount_point; do
    umount "$mount_point" 2>/dev/null || umount -l "$mount_point" || true
  done < <(findmnt -rn -o TARGET | awk -v top="$target/" 'index($0 "/", top) == 1' | sort -r)
  left=$(findmnt -rn -o TARGET | awk -v top="$target/" 'index($0 "/", top) == 1')
  if [ -n "$left" ]; then
    echo "check_fresh_machine: still mounted, $work kept: $left" >&2
  elif [ "${ZIDAZA_FRESH_KEEP:-0}" = 1 ]; then
    echo "kept $work"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "== debootstrap --variant=minbase bookworm from $mirror"
step=$SECONDS
debootstrap --variant=minbase --include=sudo bookworm "$target" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  fail "debootstrap failed: $(tail -5 "$work/debootstrap.log")"
echo "   $((SECONDS - step)) s"

mount -t proc proc "$target/proc"
mkdir -p "$target/dev/pts" "$target/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$target/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
# A machine's own /dev has the loop devices that the block-device tests
# set up; no udev runs in the new system, so their nodes are made there.
if [ -e /dev/loop-control ]; then
  mknod -m 0660 "$target/dev/loop-control" c 10 237
  for n in $(seq 0 31); do
    mknod -m 0660 "$target/dev/loop$n" b 7 "$n"
  done
fi

mkdir "$target/root/zidaza"
git archive HEAD | tar -x -C "$target/root/zidaza"
printf '%s\n' "$commands" >"$target/root/readme-commands.sh"
then_script=${ZIDAZA_FRESH_THEN:-}
if [ -n "$then_script" ]; then
  cp "$then_script" "$target/root/then.sh" || fail "no script $then_script"
fi
# Runs bash with the arguments in the new system, in /root/zidaza, with
# nothing of this machine's environment.
in_new_system() {
  chroot "$target" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb /bin/bash -c 'cd /root/zidaza && "$@"' bash "$@"
}
echo "== the README's commands in the chroot, on commit $(git rev-parse --short HEAD)"
step=$SECONDS
status=0
in_new_system /bin/bash -c 'set -ex && . /root/readme-commands.sh' >"$work/run.log" 2>&1 || status=$?
echo "   $((SECONDS - step)) s, status $status"
if [ "$status" -ne 0 ]; then
  # Each failed test's own output (ctest prints it on failure), then the end.
  grep -A40 -E '\*\*\*(Failed|Exception|Timeout)' "$work/run.log" | head -400 >&2 || true
  tail -30 "$work/run.log" >&2
  fail "the README's commands failed with status $status (log: $work/run.log)"
fi

summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/run.log" | tail -1)
[ -n "$summary" ] || fail "no ctest summary in the log"
skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$work/run.log" | grep -E '\(Skipped\)' || true)
# Besides the browser test, the census's copies for a form of the bulk
# engine that this processor cannot run skip (their test program fails
# instead where the processor's own flags say the form should run).
others=$(printf '%s\n' "$skipped" | grep -v -E ' - (web_page|Census[A-Za-z]*\.[A-Za-z0-9]+\.(avx512|avx2|sse2)) \(Skipped\)$' | grep . || true)
echo "the README's tests: $summary"
echo "   skipped: $(printf '%s\n' "$skipped" | grep -c . || true) ($(printf '%s' "$skipped" | sed -E 's/^[[:space:]]*[0-9]+ - //' | tr '\n' ' '))"
[[ $summary == "100% tests passed, 0 tests failed"* ]] || fail "not every test passed: $summary"
[ -z "$others" ] || fail "tests skipped on the fresh machine: $others"
if [ -n "$then_script" ]; then
  echo "== $then_script in the new system, on the README's build"
  step=$SECONDS
  in_new_system /bin/bash -euo pipefail /root/then.sh || fail "$then_script failed there"
  echo "   $((SECONDS - step)) s"
fi
echo "check_fresh_machine: passed in $((SECONDS - started)) s"
