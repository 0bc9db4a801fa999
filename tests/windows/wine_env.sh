# Sourced by the scripts that run Windows programs under wine. Sets $wine
# (ZIDAZA_WINE, or the first of wine, wine64 and /usr/lib/wine/wine64 found)
# and a wine prefix of its own, ZIDAZA_WINEPREFIX or by default
# build-windows/wineprefix under $root, made on first use (that takes a
# while; later runs reuse it). The wine server of the prefix runs until the
# sourcing script exits.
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
# One wine server for the whole script: without it, each server ends a few
# seconds after its last program, and a program started just then can fail
# with "wine client error: recvmsg: Connection reset by peer".
wineserver_of_prefix -p
echo "$("$wine" --version 2>/dev/null || echo wine), prefix $WINEPREFIX"
