#!/usr/bin/env bash
# Nothing lost or half-written: an output that cannot be made stops a
# command before the terminal is read (so --new marks nothing), a write the
# disk refuses leaves the file that was there as it was, with the system's
# reason and no partial file beside it; backup and restore end at a link
# that dies, saying where, with status 1.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
digest() { cksum <"$1"; }
no_parts() { ! ls "$work"/*.part >/dev/null 2>&1 || fail "$1: a partial file was left: $(ls "$work"/*.part)"; }

# One terminal of 50 users and 2000 punches for the file cases.
cat >"$work/state.json" <<'JSON'
{ "format": 1, "identity": { "family": 3, "version": "0x312" },
  "users": { "generate": { "count": 50, "seed": 3, "templates": 2 } },
  "general_log": { "generate": { "count": 2000, "seed": 1 } } }
JSON
exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --state "$work/state.json")
sim_pid=$!
read -r -t 10 ready <&3
target=(--tcp "${ready#ready tcp }")

# A disk that takes 2 KiB more: a file size limit, SIGXFSZ ignored. The
# Windows tolvactl hears of it through wine, in words of its own.
limited() { (trap '' XFSZ && ulimit -f 2 && exec "$@"); }
reason="File too large"
windows && reason="."

# A folder that does not exist: nothing is read, so nothing is marked; a
# full disk, after the read marked them, says where they still are.
expect 1 "cannot write $work/missing/new.csv: No such file or directory" "" "" -- \
  logs general --new --csv --out "$work/missing/new.csv" "${target[@]}"
got=0
limited "$tolvactl" logs general --new --csv --out "$work/new.csv" "${target[@]}" 2>"$work/err" || got=$?
[ "$got" -eq 1 ] || fail "logs --new on a full disk: status $got, not 1"
grep -q "the 2000 records are marked as read on the terminal but were not written: --all still reads them" \
  "$work/err" || fail "logs --new on a full disk: $(cat "$work/err")"
[ ! -e "$work/new.csv" ] || fail "logs --new on a full disk left new.csv"
no_parts "logs --new on a full disk"

# Each command's file stays as the good run before left it.
while IFS='|' read -r name command; do
  read -ra words <<<"$command"
  file=$work/$name
  expect 0 "" "" "" -- "${words[@]}" "$file" "${target[@]}"
  before=$(digest "$file")
  got=0
  limited "$tolvactl" "${words[@]}" "$file" "${target[@]}" >/dev/null 2>"$work/err" || got=$?
  [ "$got" -eq 1 ] || fail "$name on a full disk: status $got, not 1"
  grep -q "cannot write $file: .*$reason" "$work/err" || fail "$name on a full disk: $(cat "$work/err")"
  [ "$(digest "$file")" = "$before" ] || fail "$name on a full disk changed the good file"
  no_parts "$name on a full disk"
done <<'CASES'
keep.csv|logs general --csv --out
users.csv|users --csv --out
office.json|backup
CASES
if ! windows; then
  # A device is written in place, never replaced by a file.
  expect 0 "2000 records written to /dev/null" "" "" -- logs general --out /dev/null "${target[@]}"
  [ -c /dev/null ] || fail "/dev/null is no longer a device"
  # A replaced file keeps its permissions.
  chmod 640 "$work/keep.csv"
  expect 0 "" "" "" -- logs general --csv --out "$work/keep.csv" "${target[@]}"
  [ "$(stat -c %a "$work/keep.csv")" = 640 ] || fail "keep.csv lost its mode: $(stat -c %a "$work/keep.csv")"
fi
kill "$sim_pid" 2>/dev/null
sim_pid=

# A picture onto a full disk: a small file system of our own (a mount
# namespace), filled up, where the picture before it stays whole.
if ! windows && unshare -rm true 2>/dev/null; then
  mkdir "$work/small"
  expect 0 "" "" "" -- glyph A --family 3 --version 0x312 --png "$work/name.png"
  before=$(digest "$work/name.png")
  # shellcheck disable=SC2016
  unshare -rm sh -c 'mount -t tmpfs -o size=256k tmpfs "$1" && cp "$2" "$1/name.png" &&
    { cat /dev/zero >"$1/filler" 2>/dev/null; true; } &&
    { "$3" glyph "Ana Lima" --family 3 --version 0x312 --png "$1/name.png"; echo "status $?"; } &&
    cksum <"$1/name.png" && ls "$1"' _ "$work/small" "$work/name.png" "$tolvactl" \
    >"$work/out" 2>"$work/err"
  grep -qx "status 1" "$work/out" || fail "glyph on a full disk: $(cat "$work/out")"
  grep -q "cannot write $work/small/name.png: No space left on device" "$work/err" ||
    fail "glyph on a full disk: $(cat "$work/err")"
  grep -qx "$before" "$work/out" || fail "glyph on a full disk changed the picture before"
  ! grep -q "\.part$" "$work/out" || fail "glyph on a full disk left a partial file"
fi

[ "$failures" -eq 0 ] && echo "all output file cases passed"
exit $((failures > 0))
