#!/usr/bin/env bash
# Runs the programs through every fault case of docs/reliability.md, each in a
# fresh directory, and prints the status, both streams, whether zq.nes stayed
# the same and what is left on disk. Run as root (the permission cases drop to
# uid 65534 with setpriv; util-linux provides setpriv, prlimit and losetup;
# strace holds the program for the kill cases and injects the read faults).
# zidaza-spoiler is taken from beside zidaza.
#   tools/fault_probe.sh [path/to/zidaza]        (default: build/zidaza)
set -u
Z=$(realpath "${1:-build/zidaza}")
S=$(dirname "$Z")/zidaza-spoiler
NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# A file-size limit in bytes, with SIGXFSZ ignored so that writes come up short.
limit() { echo "trap '' XFSZ; exec prlimit --fsize=$1 $Z ${2:-42}"; }
# The same limit with SIGXFSZ left to its default action.
limit_default() { echo "trap - XFSZ; exec prlimit --fsize=$1 $Z 42"; }
img() { head -c "$1" /dev/urandom >zq.nes; }
# A previous good image of seed 7 under zqr.nes, mode 604.
previous() { "$Z" 7 >/dev/null && chmod 604 zqr.nes; }
cases=0
# Polls, every 10 ms for up to 10 minutes, until the shell text $1 holds;
# false, with a note on standard error, when it never does. The cases that
# act on a running program wait so for the state they need, never a fixed
# time.
until_true() {
  local tries=0
  until eval "$1"; do
    tries=$((tries + 1))
    [ $tries -lt 60000 ] || { echo "not so within 10 minutes: $1" >&2; return 1; }
    sleep 0.01
  done
}
# The child of process $1 (a tracer's tracee, say), once it has one.
child_of() { tr -d ' ' <"/proc/$1/task/$1/children" 2>/dev/null; }
# True once process $1 has ended (a zombie counts as ended).
gone() { ! [ -e "/proc/$1" ] || [ "$(sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
export -f until_true child_of gone

run() { # name, setup (shell text), command...
  local name=$1 setup=$2 d before after status
  shift 2
  d=$(mktemp -d) && chmod 755 "$d" && cd "$d" || exit 1
  eval "$setup"
  # Only a regular zq.nes is summed: reading a FIFO would wait for a writer.
  before=$([ -f zq.nes ] && sha256sum zq.nes || echo none)
  "$@" >"$d.out" 2>"$d.err"
  status=$?
  after=$([ -f zq.nes ] && sha256sum zq.nes || echo none)
  cases=$((cases + 1))
  echo "=== $name: status $status, zq.nes $([ "$before" = "$after" ] && echo unchanged || echo CHANGED)"
  echo "--- stdout, last two lines:"
  tail -n 2 "$d.out" | cut -c1-200 | cat -A
  echo
  echo "--- stderr:"
  cut -c1-300 "$d.err"
  echo "--- on disk:"
  find . -mindepth 1 -printf '%M %u:%g %s %p %l\n' | sort -k4
  cd / && chmod -R u+rwx "$d" && rm -rf "$d" "$d.out" "$d.err"
}

run "missing" ':' "$Z" 42
for n in 0 16 90700 90701 131087 131088 131089 $((3 << 20)); do
  run "$n bytes" "img $n" "$Z" 42
done
run "directory zq.nes" 'mkdir zq.nes' "$Z" 42
# Sparse images at and beyond the largest signed 32-bit count; the first is
# read whole (2 GiB) and, with pretend, not written.
run "sparse 2147483647 bytes, pretend" 'truncate -s 2147483647 zq.nes' "$Z" 42 p
for n in 2147483648 $(((1 << 32) + 131088)); do
  run "sparse $n bytes" "truncate -s $n zq.nes" "$Z" 42
done
# The first read of zq.nes made to end at once, or to fail, by strace
# (LeakSanitizer cannot work under a tracer, so a sanitized program skips it).
for fault in retval=0 error=EIO; do
  run "read of zq.nes: $fault" 'img 131088' bash -c \
    "exec strace -o /dev/null -qq -E ASAN_OPTIONS=detect_leaks=0 -P \"\$PWD/zq.nes\" \
       -e trace=read -e inject=read:$fault:when=1 $Z 42"
done
run "unreadable zq.nes" 'img 131088; chmod 000 zq.nes' "${NOBODY[@]}" "$Z" 42
run "link to a valid image" \
  'mkdir cartridges; head -c 131088 /dev/urandom >cartridges/game.nes; ln -s cartridges/game.nes zq.nes' \
  "$Z" 42
run "dangling link zq.nes" 'ln -s gone.nes zq.nes' "$Z" 42
run "directory zqr.nes" 'img 131088; mkdir zqr.nes' "$Z" 42
run "unwritable directory" 'img 131088' "${NOBODY[@]}" "$Z" 42
run "write-protected zqr.nes" \
  'img 131088; head -c 1000 /dev/zero >zqr.nes; chmod 444 zqr.nes; chown 65534:65534 . zq.nes zqr.nes' \
  "${NOBODY[@]}" "$Z" 42
run "longer zqr42.nes" 'img 131088; head -c 300000 /dev/zero >zqr42.nes' "$Z" 42 s
run "zqr.nes -> /dev/full" 'img 131088; ln -s /dev/full zqr.nes' "$Z" 42
for l in 131088 131087 65544 4096; do
  run "file-size limit $l" 'img 131088' bash -c "$(limit $l)"
done
# The output name leads to zq.nes itself.
for l in 0 65536; do
  for how in 'ln' 'ln -s'; do
    for name in zqr.nes zqr42.nes; do
      args=42
      [ "$name" = zqr42.nes ] && args='42 s'
      if [ "$l" = 0 ]; then
        run "$how zq.nes $name; zidaza $args" "img 131088; $how zq.nes $name" "$Z" $args
      else
        run "$how zq.nes $name; zidaza $args, limit $l" "img 131088; $how zq.nes $name" \
          bash -c "$(limit "$l" "$args")"
      fi
    done
  done
done
run "zqr.nes -> other.nes -> zq.nes" \
  'img 131088; ln -s "$PWD/zq.nes" other.nes; ln -s other.nes zqr.nes' "$Z" 42
run "zqr.nes a hard link to b.nes" 'img 131088; echo old >b.nes; ln b.nes zqr.nes' "$Z" 42
run "zqr.nes a hard link to b.nes, limit 65536" \
  'img 131088; echo old >b.nes; ln b.nes zqr.nes' bash -c "$(limit 65536)"
run "previous zqr.nes (mode 604)" 'img 131088; previous' "$Z" 42
run "previous zqr.nes, limit 65536" 'img 131088; previous' bash -c "$(limit 65536)"
run "limit 65536, SIGXFSZ default" 'img 131088' bash -c "$(limit_default 65536)"
run "previous zqr.nes, limit 65536, SIGXFSZ default" 'img 131088; previous' \
  bash -c "$(limit_default 65536)"
run "zqr.nes -> flash/game.nes (mode 640)" \
  'img 131088; mkdir flash; echo old >flash/game.nes; chmod 640 flash/game.nes; ln -s flash/game.nes zqr.nes' \
  "$Z" 42
run "zqr.nes -> flash/game.nes, limit 65536" \
  'img 131088; mkdir flash; echo old >flash/game.nes; ln -s flash/game.nes zqr.nes' \
  bash -c "$(limit 65536)"
run "zqr.nes -> flash/new.nes (dangling)" 'img 131088; mkdir flash; ln -s flash/new.nes zqr.nes' \
  "$Z" 42
run "zqr.nes -> flash/new.nes (dangling), limit 65536" \
  'img 131088; mkdir flash; ln -s flash/new.nes zqr.nes' bash -c "$(limit 65536)"
# The run's directory lies in one that only root may search; the user's shell
# is already inside it.
run "zqr.nes -> flash/game.nes beyond a directory the user cannot search, limit 65536" \
  'mkdir -p locked/work/flash && chmod 700 locked && cd locked/work && img 131088 &&
   echo old >flash/game.nes && ln -s flash/game.nes zqr.nes && chown -R 65534:65534 . && cd ../..' \
  bash -c "cd locked/work && exec ${NOBODY[*]} bash -c \"$(limit 65536)\""
run "zqr.nes -> /dev/stdout into log, limit 65536" 'img 131088; ln -s /dev/stdout zqr.nes' \
  bash -c "($(limit 65536)) >log; echo \"log: \$(wc -c <log) bytes, \$(tail -n 1 log)\""
run "zqr.nes -> /dev/null" 'img 131088; ln -s /dev/null zqr.nes' "$Z" 42
run "zqr.nes a FIFO with a reader" 'img 131088; mkfifo zqr.nes' \
  bash -c "cat zqr.nes | wc -c >fifo.count & $Z 42; wait; echo \"reader got \$(cat fifo.count) bytes\"; rm fifo.count"
run "writable zqr.nes of the user in a directory the user may not write" \
  'img 131088; head -c 200000 /dev/zero >zqr.nes; chmod 640 zqr.nes; chown 65534:65534 zqr.nes' \
  "${NOBODY[@]}" "$Z" 42
run "the same, limit 65536" \
  'img 131088; head -c 200000 /dev/zero >zqr.nes; chmod 640 zqr.nes; chown 65534:65534 zqr.nes' \
  "${NOBODY[@]}" bash -c "$(limit 65536)"
# The open report with standard output closed and full.
for redirect in '>&-' '>/dev/full'; do
  run "no zq.nes, standard output $redirect" ':' bash -c "exec $Z 42 $redirect"
  run "directory zqr.nes, standard output $redirect" 'img 131088; mkdir zqr.nes' \
    bash -c "exec $Z 42 $redirect"
  run "write-protected zqr.nes, standard output $redirect" \
    'img 131088; head -c 1000 /dev/zero >zqr.nes; chmod 444 zqr.nes; chown 65534:65534 . zq.nes zqr.nes' \
    "${NOBODY[@]}" bash -c "exec $Z 42 $redirect"
done
# Killed while held by strace at the write of the image, or at the rename.
for at in write rename; do
  run "previous zqr.nes, killed at the $at" 'img 131088; previous' bash -c "
    strace -o /dev/null -e trace=$at -e inject=$at:delay_enter=600s $Z 42 & tracer=\$!
    until_true 'ls zqr.nes.zidaza-*.tmp >/dev/null 2>&1 &&
      { [ $at = write ] || [ \$(stat -c %s zqr.nes.zidaza-*.tmp) = 131088 ]; }'
    pid=\$(ls zqr.nes.zidaza-*.tmp 2>/dev/null | sed 's/.*zidaza-\\([0-9]*\\)-.*/\\1/')
    kill -KILL \$pid \$tracer; wait; until_true \"gone \$pid\"; echo killed \${pid:-the tracer}"
done
run "20 rounds of 4 good and 4 failing runs at once" 'img 131088' bash -c "
  for round in \$(seq 20); do
    for i in 1 2 3 4; do $Z 42 >/dev/null 2>&1 & bash -c \"$(limit 65536)\" >/dev/null 2>&1 & done
    wait
    cmp -s zqr.nes good.nes 2>/dev/null || [ \$round = 1 ] || echo \"round \$round: zqr.nes changed\"
    cp zqr.nes good.nes 2>/dev/null || echo \"round \$round: no zqr.nes\"
  done
  rm good.nes; echo \$round rounds"
# The seed forms, each as one command line.
while read -r -a words; do
  run "arguments: ${words[*]}" 'img 131088' "$Z" "${words[@]}"
done <<'FORMS'
42
s 42
42 s
-1 s
4294967295 s
99999999999 s
2147483648 s
-42 s
42abc
1 42 12345
0
0x2A s
42 pretnd
-p --pretend P Pretend S u
pretend 42 pretend
s p 7
u 42
FORMS
run "no arguments" 'img 131088' "$Z"
run "arguments: ' +42'" 'img 131088' "$Z" " +42"
run "empty argument" 'img 131088' "$Z" ""
run "64 KiB: blanks, then 42" 'img 131088' "$Z" "$(printf '%65534s' '')42"
run "64 KiB of digits, s" 'img 131088' "$Z" "$(head -c 65536 /dev/zero | tr '\0' 7)" s
run "not UTF-8" 'img 131088' "$Z" $'p\x80' $'42\xff\xfe' s
run "overlong and lone bytes" 'img 131088' "$Z" $'\xc0\xaf' $'\x80' $'7\xc3'
# Inputs that have no length to measure, and one that grows while it is read
# (its first read held by strace while a byte is appended: zq.nes shows as
# changed, by the probe's own append).
run "zq.nes a FIFO with no writer" 'mkfifo zq.nes' timeout 10 "$Z" 42
run "zq.nes -> /dev/urandom" 'ln -s /dev/urandom zq.nes' timeout 10 "$Z" 42
# The byte is appended once strace's trace shows the read begun; the read is
# held for a minute, far longer than the append takes.
run "zq.nes grows while it is read" 'img 131088' bash -c "
  t=\$(mktemp); strace -o \$t -qq -E ASAN_OPTIONS=detect_leaks=0 -P \"\$PWD/zq.nes\" -e trace=read \
    -e inject=read:delay_enter=60s:when=1 $Z 42 & pid=\$!
  until_true \"grep -q '^read(' \$t\"; printf B >>zq.nes; wait \$pid; s=\$?; rm -f \$t; exit \$s"
# Outputs that are no place for a file, or where the rename is refused.
LOOP='img 131088; L=$(losetup -f --show zq.nes) && echo "$L" >../loop.$$ && ln -s "$L"'
unloop() { echo "$1; s=\$?; losetup -d \$(cat ../loop.*); rm -f ../loop.*; exit \$s"; }
run "zqr.nes -> a loop device over zq.nes" "$LOOP zqr.nes" bash -c "$(unloop "$Z 42")"
run "zqr.nes a FIFO with no reader" 'img 131088; mkfifo zqr.nes' timeout 10 "$Z" 42
run "another user's zqr.nes (666) in a sticky directory" \
  'img 131088; previous; chmod 666 zqr.nes; chmod 1777 .' "${NOBODY[@]}" "$Z" 42
# The first 100 temporary names the run will try are taken.
# The 100 names are counted, then removed, so that the listing stays short.
taken() { echo "bash -c 'touch $1.zidaza-\$\$-{0..99}.tmp; exec $2'; s=\$?
  echo \"\$(ls $1.zidaza-*.tmp | wc -l) names taken, \$(find . -name '*.tmp' -size +0c | wc -l) of them not empty\"
  rm -f $1.zidaza-*.tmp; exit \$s"; }
TAKE=$(taken zqr.nes "$Z 42")
run "100 temporary names taken" 'img 131088' bash -c "$TAKE"
run "100 temporary names taken, previous zqr.nes" 'img 131088; previous; ln zqr.nes keep.nes' \
  bash -c "$TAKE"
# Written in place, killed at the first truncation or at the write.
for at in ftruncate write; do
  run "written in place, killed at the $at" \
    'img 131088; head -c 200000 /dev/zero >zqr.nes; chown 65534:65534 zqr.nes' bash -c "
    t=\$(mktemp); chown 65534 \$t
    ${NOBODY[*]} strace -f -o \$t -P \"\$PWD/zqr.nes\" -e trace=$at \
      -e inject=$at:delay_enter=600s $Z 42 & tracer=\$!
    until_true \"grep -q '$at(' \$t\"; pid=\$(child_of \$tracer)
    kill -KILL \$pid \$tracer; wait; until_true \"gone \$pid\"; rm -f \$t
    if cmp -s zqr.nes <(head -c 200000 /dev/zero); then echo 'zqr.nes: the previous file, whole'
    else echo \"zqr.nes: \$(stat -c %s zqr.nes) bytes\"; fi"
done
# The mode of a new output under two umasks.
for mask in 000 002; do
  run "umask $mask" 'img 131088' bash -c "umask $mask; exec $Z 42"
done
# A closed standard output: no file takes descriptor 1.
run "standard output closed, new zqr.nes" 'img 131088' bash -c "exec $Z 42 >&-"

# zidaza-spoiler's patch and standard output.
run "spoiler: --ips of the user's own mode-444 file" \
  'img 131088; echo old >p.ips; chmod 444 p.ips; chown 65534:65534 . p.ips' \
  "${NOBODY[@]}" "$S" 42 --ips p.ips
run "spoiler: --ips of root's 644 file in the user's directory" \
  'img 131088; echo old >p.ips; chown 65534:65534 .' "${NOBODY[@]}" "$S" 42 --ips p.ips
run "spoiler: --ips over another user's 604 file, as root" \
  'img 131088; echo old >p.ips; chmod 604 p.ips; chown 65534:65534 p.ips' "$S" 42 --ips p.ips
run "spoiler: --ips -> a loop device over zq.nes" "$LOOP p.ips" \
  bash -c "$(unloop "$S 42 --ips p.ips")"
run "spoiler: --ips a FIFO with no reader" 'img 131088; mkfifo p.ips' \
  timeout 10 "$S" 42 --ips p.ips
run "spoiler: --image a FIFO with no writer" 'mkfifo f.nes' timeout 10 "$S" --image f.nes
run "spoiler: --image -> /dev/urandom" 'ln -s /dev/urandom u.nes' timeout 10 "$S" --image u.nes
run "spoiler: --ips against a FIFO zq.nes" 'mkfifo zq.nes' timeout 10 "$S" 42 --ips p.ips
for l in 0 1; do
  run "spoiler: --ips, ulimit -f $l, SIGXFSZ default" 'img 131088' \
    bash -c "trap - XFSZ; ulimit -f $l; exec $S 42 --ips p.ips"
done
run "spoiler: 100 temporary names taken" 'img 131088' \
  bash -c "$(taken p.ips "$S 42 --check-code --ips p.ips")"
run "spoiler: --ips twice" 'img 131088' "$S" 42 --ips a.ips --ips b.ips
run "spoiler: --image twice" 'img 131088' "$S" --image zq.nes --image zq.nes
for words in --help --version 42; do
  run "spoiler: $words, standard output a full device" 'mknod full c 1 7' \
    bash -c "exec $S $words >full"
  run "spoiler: $words, standard output closed" ':' bash -c "exec $S $words >&-"
done
run "spoiler: --ips, standard output closed" 'img 131088' bash -c "exec $S 42 --ips p.ips >&-"
# A standard output whose reader is gone before the program writes: a FIFO
# opened for reading and writing, made standard output, closed for reading.
for words in 42 "42 --csv" "42 --json" "42 --check-code" --help; do
  run "spoiler: $words, standard output a pipe without reader" 'mkfifo gone' \
    bash -c "exec 3<>gone >gone 3<&-; rm gone; exec $S $words"
done
run "spoiler: --ips --json" 'img 131088' "$S" 42 --ips --json
run "spoiler: --poptracker ''" ':' "$S" --poptracker ''
# Bytes that are not UTF-8 in a seed and an image's name: the JSON is read
# by a strict UTF-8 JSON reader, which prints the field.
json_field() { echo "python3 -c 'import json, sys; print(json.load(sys.stdin)$1)'"; }
run "spoiler: seed 42 and the byte 0xFF, --json" ':' \
  bash -c "$S \$'42\\xff' --json | $(json_field '["seed"]["given"]')"
run "spoiler: --image of a Latin-1 name, --json" "img 131088; cp zq.nes \$'caf\\xe9.nes'" \
  bash -c "$S --image \$'caf\\xe9.nes' --json | $(json_field '["image"]')"
run "spoiler: '' --json" ':' bash -c "$S '' --json | $(json_field '["seed"]')"
# The tracker pack, one output: a nearly full file system, a file-size
# limit, a folder in the way, links out of the pack, hard links, a refused
# rename. What the tmpfs holds is listed on standard error before it goes.
run "spoiler: --poptracker on a 12 KiB tmpfs" 'mkdir fs; mount -t tmpfs -o size=12k tmpfs fs' \
  bash -c "$S --poptracker fs/pack; s=\$?; find fs >&2; umount fs; exit \$s"
run "spoiler: --poptracker, file-size limit 2000, SIGXFSZ default" ':' \
  bash -c "trap - XFSZ; exec prlimit --fsize=2000 $S --poptracker pack"
run "spoiler: --poptracker, a folder pack/images/map.png in the way" \
  'mkdir -p pack/images/map.png' "$S" --poptracker pack
run "spoiler: --poptracker, pack/maps/maps.json -> ../../zq.nes" \
  'img 131088; mkdir -p pack/maps; ln -s ../../zq.nes pack/maps/maps.json' "$S" --poptracker pack
run "spoiler: --poptracker, pack/images -> ../elsewhere" \
  'mkdir -p pack elsewhere; ln -s ../elsewhere pack/images' "$S" --poptracker pack
run "spoiler: --poptracker ., manifest.json a hard link to zq.nes" \
  'img 131088; ln zq.nes manifest.json' "$S" --poptracker .
run "spoiler: --poptracker, pack/items/items.json a hard link to other.json" \
  'echo other >other.json; mkdir -p pack/items; ln other.json pack/items/items.json' \
  bash -c "$S --poptracker pack; s=\$?; echo \"other.json: \$(cat other.json)\" >&2; exit \$s"
run "spoiler: --poptracker, the third rename refused (EPERM)" ':' \
  strace -o /dev/null -qq -E ASAN_OPTIONS=detect_leaks=0 -e trace=rename \
  -e inject=rename:error=EPERM:when=3 "$S" --poptracker pack

# zidaza-census, beside the program (or $CENSUS): its refusals before a
# census starts, crafted merge files, write failures, limits and signals.
CZ=$(realpath "${CENSUS:-$(dirname "$Z")/zidaza-census}")
if [ -x "$CZ" ]; then
  # A census file of seeds 1 to 100, then one with $1 put into its first
  # "attempts" object.
  cfile() { "$CZ" --range 1 100 --upgrades off --json a.json >/dev/null; }
  craft() { cfile && sed -i "0,/\"attempts\": {/s//\"attempts\": {$1/" a.json; }
  run "census: no --range" ':' "$CZ"
  run "census: --range all --json DIR" 'mkdir d' "$CZ" --range all --json d
  run "census: --json x --svg x" ':' "$CZ" --range all --json x --svg x
  run "census: --json given twice" ':' "$CZ" --range 1 5 --json a --json b
  run "census: output is the merge's input" 'cfile' "$CZ" --merge a.json --json a.json
  run "census: output links to the merge's input" 'cfile; ln -s a.json l.json' \
    "$CZ" --merge a.json --svg l.json
  run "census: --merge with --range" 'cfile' "$CZ" --merge a.json --range 1 5
  run "census: --merge empty.json" ': >e.json' "$CZ" --merge e.json --json out.json
  run "census: --merge missing.json" ':' "$CZ" --merge missing.json --json out.json
  run "census: --merge FIFO" 'mkfifo f' "$CZ" --merge f
  run "census: --merge, attempts key 2147483647" 'craft "\"2147483647\": 1, "' \
    "$CZ" --merge a.json --json out.json
  run "census: --merge, a count that wraps 2^64" 'craft "\"400\": 18446744073709551615, "' \
    "$CZ" --merge a.json
  run "census: --merge, key \"03\"" 'craft "\"03\": 0, "' "$CZ" --merge a.json
  run "census: --threads 4096, process limit 4 (uid 65534)" ':' \
    "${NOBODY[@]}" prlimit --nproc=4 "$CZ" --range 1 1000000 --threads 4096
  run "census: --where without --range" ':' "$CZ" --where spheres=5
  run "census: --where with a carriage return and an escape" ':' \
    "$CZ" --range 1 5 --where "$(printf '7@1,\r\033[2Kbad')"
  run "census: --where spheres=4294967296" ':' "$CZ" --range 1 5 --where spheres=4294967296
  run "census: --list, process limit 3 (uid 65534)" ':' \
    "${NOBODY[@]}" prlimit --nproc=3 "$CZ" --range 1 1000000 --threads 8 --list 3
  for list in "" "--list 3"; do
    run "census: --threads 64 $list, address space 100 MB" ':' \
      prlimit --as=100000000 "$CZ" --range 1 100000 --threads 64 $list --where spheres=5
  done
  run "census: --list, ZIDAZA_BULK_FORM=bogus" ':' \
    env ZIDAZA_BULK_FORM=bogus "$CZ" --range 1 100 --list 2
  run "census: --list, standard output full" 'mknod full c 1 7' \
    bash -c "exec $CZ --range 1 100 --list 5 >full"
  run "census: --list, standard output closed" ':' bash -c "exec $CZ --range 1 100 --list 5 >&-"
  run "census: --list, standard output a pipe whose reader is gone" ':' bash -c "
    { until [ -e closed ]; do sleep 0.01; done; exec $CZ --range 1 100 --list 5; } |
      (exec <&-; : >closed); exit \${PIPESTATUS[0]}"
  run "census: --list --threads 2000, SIGINT after 6 s" ':' \
    timeout --foreground --preserve-status -s INT 6 "$CZ" --range all --list 5 \
    --where code=00000000,spheres=1 --upgrades off --threads 2000
  run "census: standard output full" 'mknod full c 1 7' \
    bash -c "exec $CZ --range 1 100 --json c.json >full"
  run "census: standard output closed" ':' bash -c "exec $CZ --range 1 100 >&-"
  run "census: standard output a closed pipe" ':' \
    bash -c "$CZ --range 1 100 --json c.json | true; exit \${PIPESTATUS[0]}"
  # Both streams through a pipe, which no file-size limit cuts.
  for n in 0 1; do
    run "census: limit $n with --json" ':' bash -c "trap '' XFSZ
      prlimit --fsize=$n $CZ --range 1 100 --json c.json 2>&1 | cat; exit \${PIPESTATUS[0]}"
  done
  run "census: rename refused (EPERM)" ':' \
    strace -o /dev/null -qq -E ASAN_OPTIONS=detect_leaks=0 -e trace=rename \
    -e inject=rename:error=EPERM "$CZ" --range 1 100 --json c.json
  # The census draws its progress only on a terminal: script(1) gives it
  # one, whose output is kept in a file outside the case's directory and
  # shown, but for the progress, as standard output; the signals are sent to the census alone once the
  # progress shows seeds done (a count above 0 before " of " on a census's
  # line, before " seeds looked at" on a list's).
  stopped() { # the signals (as for kill, several are sent at once), census words
    echo "t=\$(mktemp); script -qfec 'exec $CZ $2' \$t >/dev/null & term=\$!
      until_true \"grep -aEq '[1-9][0-9,]* (of|seeds looked at)' \$t\"
      until_true '[ -n \"\$(child_of \$term)\" ]'; pid=\$(child_of \$term)
      for s in $1; do kill -\$s \$pid; done
      # script(1) stops itself when the census is stopped; it is continued
      # until the census has ended.
      until_true \"kill -CONT \$term 2>/dev/null; gone \$pid\"; wait \$term; s=\$?
      tr '\\r' '\\n' <\$t | sed -E 's/^.*(left|found)   //; s/^.\\[K//' |
        grep -avE '^(Script (started|done)|\$)'; rm -f \$t; exit \$s"
  }
  for signal in INT TERM HUP; do
    run "census: SIG$signal once seeds are done" ':' \
      bash -c "$(stopped $signal '--range all --threads 2 --json p.json')"
    run "census --where code=00000000: SIG$signal once seeds are looked at" ':' \
      bash -c "$(stopped $signal '--range all --threads 2 --where code=00000000 --json p.json')"
    run "census --list: SIG$signal once seeds are looked at" ':' \
      bash -c "$(stopped $signal '--range all --threads 2 --list 5 --where code=00000000')"
  done
  # Both signals come while the census is stopped, so the second is
  # answered as a second, however busy the machine.
  run "census: SIGINT, then SIGTERM at once" ':' \
    bash -c "$(stopped 'STOP INT TERM CONT' '--range all --threads 2 --json p.json --svg p.svg')"
  # Held by strace at the open of a.json until the signal is sent (the trace
  # shows the call begun), for ten seconds.
  run "census: SIGINT during --merge (held by strace)" 'cfile' bash -c "
    t=\$(mktemp); strace -o \$t -qq -E ASAN_OPTIONS=detect_leaks=0 -e trace=openat -P a.json \
      -e inject=openat:delay_enter=10s $CZ --merge a.json --json m.json & tracer=\$!
    until_true \"grep -q 'a.json' \$t\"; kill -INT \$(child_of \$tracer); wait \$tracer; s=\$?
    rm -f \$t; exit \$s"
fi
# The conditions of the table of promises (docs/reliability.md) that the
# cases above do not try: a full tmpfs mounted and unmounted inside the
# case's folder, devices made there, a standard output into a pipe whose
# reader is gone, directories and FIFOs in the way of the spoiler's and the
# census's files, bytes that are no UTF-8 in file names, and the census's
# --list. The cases of faults still open show them (zq.nes CHANGED for the
# pack's link to it).
# Runs "$@" in t/, a tmpfs of 1 MiB holding a zq.nes, filled up but for $1
# bytes, and unmounts it.
onfull() { local room=$1; shift; echo "mkdir t && mount -t tmpfs -o size=1m,mode=755 tmpfs t && cd t &&
  head -c 131088 /dev/urandom >zq.nes && { cat /dev/zero >filler 2>/dev/null; truncate -s -$room filler; }
  $*; s=\$?; find . -mindepth 1 -printf '(tmpfs) %M %s %p\n' | sort -k3; cd .. && umount t && rmdir t; exit \$s"; }
# A pipe whose reader has gone before the program writes: the reading side
# closes its end, then lets the program start through the FIFO go (SIGPIPE
# at its default action); the program's status is printed.
broken() { echo "trap - PIPE; mkfifo go; { read -r _ <go; $*; echo \"status \$?\" >&2; } |
  { exec 0<&-; echo >go; }; rm go"; }
run "zidaza on a full tmpfs" ':' bash -c "$(onfull 0 "$Z" 42)"
run "zidaza, zqr.nes a full device (mknod c 1 7)" 'img 131088; mknod zqr.nes c 1 7' "$Z" 42
run "zidaza, zq.nes a zero device (mknod c 1 5)" 'mknod zq.nes c 1 5' timeout 10 "$Z" 42
run "zidaza, standard output a broken pipe" 'img 131088' bash -c "$(broken "$Z" 42)"
run "spoiler: --ips on a full tmpfs" ':' bash -c "$(onfull 0 "$S" 42 --check-code --ips p.ips)"
run "spoiler: --ips a directory" 'img 131088; mkdir p.ips' "$S" 42 --check-code --ips p.ips
run "spoiler: --ips a full device" 'img 131088; mknod p.ips c 1 7' "$S" 42 --check-code --ips p.ips
run "spoiler: --ips named with 0xff, a directory" $'img 131088; mkdir p\xff.ips' \
  "$S" 42 --check-code --ips $'p\xff.ips'
run "spoiler: --image a directory" 'mkdir d.nes' "$S" --image d.nes
run "spoiler: --image named with 0xff, empty" $': >i\xff.nes' "$S" --image $'i\xff.nes'
run "spoiler: --poptracker DIR a FIFO" 'mkfifo pack' timeout 10 "$S" --poptracker pack
run "spoiler: --poptracker, a directory in the way of images/map.png" \
  'mkdir -p pack/images/map.png' "$S" --poptracker pack
run "spoiler: --poptracker, DIR on a tmpfs that fills after 8 KiB" ':' \
  bash -c "$(onfull 8192 "$S" --poptracker pack)"
run "spoiler: --poptracker, pack/manifest.json a link to zq.nes" \
  'img 131088; mkdir pack; ln -s ../zq.nes pack/manifest.json' "$S" --poptracker pack
# iconv passes only valid UTF-8.
utf8() { echo "$* | iconv -f UTF-8 -t UTF-8 >/dev/null && echo 'valid UTF-8' || echo 'NOT valid UTF-8'"; }
run "spoiler: --json of an image named with 0xff" $'img 131088; cp zq.nes i\xff.nes' \
  bash -c "$(utf8 "$S" --image "\$'i\\xff.nes'" --json)"
run "spoiler: --json of the seed word 42 and 0xff" ':' bash -c "$(utf8 "$S" "\$'42\\xff'" --json)"
for words in 42 --help; do
  run "spoiler: $words, standard output a broken pipe" 'img 131088' bash -c "$(broken "$S" $words)"
done
if [ -x "$CZ" ]; then
  run "census: --json on a full tmpfs" ':' bash -c "$(onfull 0 "$CZ" --range 1 20 --json c.json)"
  run "census: --svg a FIFO with no reader" 'mkfifo c.svg' timeout 10 "$CZ" --range 1 20 --svg c.svg
  run "census: --json a full device" 'mknod c.json c 1 7' "$CZ" --range 1 20 --json c.json
  run "census: --json named with 0xff, a directory" $'mkdir c\xff.json' \
    "$CZ" --range 1 20 --json $'c\xff.json'
  run "census: --merge a zero device" 'mknod z.json c 1 5' timeout 10 "$CZ" --merge z.json
  run "census: --list, standard output closed" ':' bash -c "exec $CZ --range 1 2000 --list 3 >&-"
  run "census: --list, standard output a broken pipe" ':' \
    bash -c "$(broken "$CZ" --range 1 2000 --list 3)"
  run "census: --list, --threads 8, process limit 1 (uid 65534)" ':' \
    "${NOBODY[@]}" prlimit --nproc=1 "$CZ" --range 1 1000000 --threads 8 --list 2
  for what in "--list 2" "--json w.json"; do
    run "census: --where nothing passes, $what, SIGINT after 1 s" ':' \
      timeout --foreground --preserve-status -s INT 1 "$CZ" --range all --threads 2 \
      --where spheres=3,spheres=4 $what
  done
fi
echo "cases tried: $cases"
