#!/usr/bin/env bash
# Builds the native tools (tolvactl, tolva-sim, tolva-relay, all in
# build/linux/bin) and the rest of what `cmake --install build/linux` lays
# out when needed, and runs tolvactl with the arguments given.
# With no terminal named, tolvactl starts a simulated one itself and says so.
# tolvactl runs in the caller's directory, so that a relative path given to it
# (backup office.json, bells set bells.json) is the caller's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  scripts/install-deps.sh >&2
  if [ ! -f build/linux/build.ninja ]; then
    cmake --preset linux >&2
  fi
  cmake --build --preset linux --target tolva_installable >&2
)
exec "$root/build/linux/bin/tolvactl" "$@"
