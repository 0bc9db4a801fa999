#!/usr/bin/env bash
# Records, then compares, the type, mode and owner of the machine's /dev/null
# and /dev/full, so that CI can show the test suite left them as it found
# them.
#   tools/check_devices.sh before   records them in ${ZIDAZA_DEVICES_RECORD}
#   tools/check_devices.sh after    compares them with the record; exit 1 when
#                                   any changed, naming what did
# The record lies outside the build trees, which CI removes between the two:
# ${TMPDIR:-/tmp}/zidaza-devices.before unless ZIDAZA_DEVICES_RECORD is set.
set -eu
record=${ZIDAZA_DEVICES_RECORD:-${TMPDIR:-/tmp}/zidaza-devices.before}
describe() { stat -c '%n type %F, mode %a, owner %u:%g, device %t:%T' /dev/null /dev/full; }
case "${1:-}" in
  before)
    mkdir -p "$(dirname "$record")"
    describe >"$record"
    cat "$record"
    ;;
  after)
    if ! [ -f "$record" ]; then
      echo "check_devices.sh: no record $record; run it with 'before' first" >&2
      exit 2
    fi
    if ! diff -u --label before --label after "$record" <(describe); then
      echo "check_devices.sh: the devices changed while the suite ran" >&2
      exit 1
    fi
    rm -f "$record"
    echo "/dev/null and /dev/full unchanged"
    ;;
  *)
    echo "usage: tools/check_devices.sh before|after" >&2
    exit 2
    ;;
esac
