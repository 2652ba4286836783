#!/usr/bin/env bash
# Runs a Windows test program under wine64 with a prefix of the build's own.
set -e
build_dir=${TOLVA_WINE_BUILD_DIR:-$(pwd)}
export WINEPREFIX=${WINEPREFIX:-${TOLVA_WINEPREFIX:-$HOME/.cache/tolva-wineprefix}}
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
