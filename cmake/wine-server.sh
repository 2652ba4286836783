#!/usr/bin/env bash
# start: creates the build's wine prefix and starts its wine server for the
# whole test run; stop: ends that server. The server and the system programs
# wine starts with the prefix (winedevice.exe, ...) live as long as the
# server does, so they are started here with none of ctest's pipes open: one
# started by a test's wine inherits that test's output, and ctest waits for
# it to exit (seconds after the last Windows test) before it counts the test
# done, holding one of its parallel slots all the while.
set -euo pipefail
: "${WINEPREFIX:?names the build wine prefix}"
export WINEDEBUG=${WINEDEBUG:--all}
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    # -p: it stays up between tests instead of exiting and starting again.
    wineserver -p </dev/null >/dev/null 2>&1
    log="$WINEPREFIX/wineboot.log"
    if ! /usr/lib/wine/wine64 wineboot --init </dev/null >"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
