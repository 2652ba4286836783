#!/usr/bin/env bash
# What a script gets from logs and users: a read changes nothing unless
# --new asks (and says how many it marked); an empty result keeps its format
# with the reason on standard error; --out - is standard output.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
failures=0
fail() {
  echo "FAIL: $*"
  sed 's/^/  stderr: /' "$work/err"
  failures=$((failures + 1))
}
run() { "$tolvactl" "$@" >"$work/out" 2>"$work/err"; }
lines() { wc -l <"$work/out"; }

# One terminal for the whole run, holding 40 general-log records.
cat >"$work/state.json" <<'JSON'
{ "format": 1, "identity": { "family": 3, "version": "0x312" },
  "general_log": { "generate": { "count": 40, "seed": 7 } } }
JSON
exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --state "$work/state.json")
sim_pid=$!
read -r -t 10 ready <&3
target=(--tcp "${ready#ready tcp }")

for round in 1 2; do
  run logs general --csv "${target[@]}" || fail "logs general, round $round"
  [ "$(lines)" -eq 41 ] || fail "logs general round $round: $(lines) lines, not a header and 40 records"
done
run logs general --new --csv "${target[@]}" || fail "logs general --new"
[ "$(lines)" -eq 41 ] || fail "logs general --new: $(lines) lines"
grep -q "^tolvactl: 40 records marked as read" "$work/err" || fail "--new did not say it marked 40"
run logs general --new --csv "${target[@]}" || fail "logs general --new again"
[ "$(lines)" -eq 1 ] || fail "a second --new: $(lines) lines, not the header alone"
grep -q "no records that were not read before" "$work/err" || fail "a second --new: no reason"
grep -q "^tolvactl: 0 records marked as read" "$work/err" || fail "a second --new: no count"
run logs general --out - "${target[@]}" || fail "logs general --out -"
[ "$(lines)" -eq 41 ] || fail "--out - is standard output: $(lines) lines"
[ ! -e ./- ] || fail "--out - wrote a file named -"

# Empty results, in every format.
run logs super --csv "${target[@]}" || fail "logs super --csv of an empty log"
[ "$(cat "$work/out")" = "terminal,manager,manager_terminal,target,target_terminal,manipulation,backup,time" ] ||
  fail "empty CSV is not the header alone: $(cat "$work/out")"
grep -q "^tolvactl: no records: the terminal's log is empty" "$work/err" || fail "empty CSV: no reason"
run logs super --json "${target[@]}" || fail "logs super --json of an empty log"
tr -d ' \n' <"$work/out" | grep -qx '{"log":"super","records":\[\],"count":0}' ||
  fail "empty JSON: $(cat "$work/out")"
run logs super "${target[@]}" || fail "logs super table of an empty log"
grep -q "^terminal  manager" "$work/out" && [ "$(lines)" -eq 1 ] || fail "empty table: $(cat "$work/out")"
run users --json "${target[@]}" || fail "users --json with none"
tr -d ' \n' <"$work/out" | grep -qx '{"users":\[\],"count":0}' || fail "no users JSON: $(cat "$work/out")"
grep -q "holds no enrolled users" "$work/err" || fail "no users: no reason"

[ "$failures" -eq 0 ] && echo "all logs output cases passed"
exit $((failures > 0))
