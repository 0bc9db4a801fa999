#!/bin/sh
# Installs, with apt-get on Debian 12 or a system like it, every package
# that `cmake --workflow --preset default` needs to build zidaza and run
# every one of its tests but the page's browser test. CI installs these
# through this script too, and adds only what is its own (emscripten,
# chromium, wine, the cross compilers, qemu, lintian, ...).
#
#   sudo tools/install-build-deps.sh          install them (as root)
#   tools/install-build-deps.sh --list        print the list, one a line
set -eu

# make: cmake's generator; valgrind and strace: the memcheck run and the
# fault tests; nlohmann-json3-dev: zidaza-census; nodejs: the tests that
# read the tracker pack as a tracker would; parallel: the census's recipe
# for several hosts, tried on one.
packages="cmake make g++ libgtest-dev libbenchmark-dev nlohmann-json3-dev valgrind strace nodejs parallel"

case ${1:-} in
  --list)
    printf '%s\n' $packages
    exit 0
    ;;
  "") ;;
  *)
    echo "usage: $0 [--list]" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: installing packages needs root: sudo $0" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086 # one word a package
apt-get install -y -qq --no-install-recommends $packages
