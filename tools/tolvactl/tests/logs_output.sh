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
source "$(dirname "$0")/expect.sh"
fail() {
  echo "FAIL: $*"
  sed 's/^/  stderr: /' "$work/err"
  failures=$((failures + 1))
}
run() {
  local status=0
  "$tolvactl" "$@" >"$work/out" 2>"$work/err" || status=$?
  without_cr "$work/out" "$work/err"
  return $status
}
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
# A write carries the user's privilege: without --privilege it keeps the one
# the user has (0 for a new user), never demoting a manager.
run enroll set --user 9 --slot 10 --value 1234 --privilege 3 "${target[@]}" || fail "enroll set a manager"
run enroll set --user 9 --slot 11 --value 5678 "${target[@]}" || fail "enroll set a card"
grep -qx "privilege: 3" "$work/out" || fail "a write without --privilege: $(cat "$work/out")"
run users --csv "${target[@]}" || fail "users after the writes"
[ "$(grep -c '^9,[0-9]*,1[01],3,1,$' "$work/out")" -eq 2 ] || fail "the manager's credentials: $(cat "$work/out")"
# Where the terminal keeps names, users has a last column of them: quoted in
# CSV where a name holds a comma or a quote, text in JSON; --no-names leaves
# it out (and the requests for it).
run name set --user 9 'Lima, Ana "AL"' "${target[@]}" || fail "name set"
run users --csv "${target[@]}" || fail "users --csv with a name"
head -1 "$work/out" | grep -qx "enroll,number,backup,privilege,status,name" || fail "CSV header: $(head -1 "$work/out")"
[ "$(grep -c '^9,[0-9]*,1[01],3,1,"Lima, Ana ""AL"""$' "$work/out")" -eq 2 ] || fail "CSV names: $(cat "$work/out")"
run users --json "${target[@]}" || fail "users --json with a name"
grep -qF '"status":1,"name":"Lima, Ana \"AL\""}' "$work/out" || fail "JSON names: $(cat "$work/out")"
run users "${target[@]}" || fail "users table with a name"
grep -q '^ *9 .* 3 *1  Lima, Ana "AL"$' "$work/out" || fail "table names: $(cat "$work/out")"
run users --no-names --csv "${target[@]}" || fail "users --no-names"
head -1 "$work/out" | grep -qx "enroll,number,backup,privilege,status" || fail "--no-names header: $(head -1 "$work/out")"
run enroll set --user 10 --slot 10 --value 1 "${target[@]}" || fail "enroll set a new user"
grep -qx "privilege: 0" "$work/out" || fail "a new user without --privilege: $(cat "$work/out")"

# Named values beside raw codes: the table shows the name of a manipulation
# code whose meaning is fixed (255, no code), JSON adds it and keeps the
# number, CSV keeps the number alone.
cat >"$work/codes.json" <<'JSON'
{ "format": 1, "identity": { "family": 4 },
  "super_log": { "records": [
    { "time": "2024-02-29 13:50:00", "manager": 1, "target": 7, "manipulation": 255, "backup": 2 },
    { "time": "2024-02-29 13:51:00", "manager": 1, "target": 8, "manipulation": 3, "backup": 0 } ] } }
JSON
codes=(--sim-args "--type 4 --state $work/codes.json")
run logs super "${codes[@]}" || fail "logs super of named codes"
grep -Eq "^ +1 +1 +1 +7 +1 +255 \(no code\) +2  2024-02-29 13:50:00$" "$work/out" ||
  fail "no name beside manipulation 255: $(cat "$work/out")"
grep -Eq "^ +1 +1 +1 +8 +1 +3 +0  2024-02-29 13:51:00$" "$work/out" ||
  fail "manipulation 3 has no name to show: $(cat "$work/out")"
run logs super --json "${codes[@]}" || fail "logs super --json of named codes"
grep -q '"manipulation":255,"manipulation_name":"no code","backup":2' "$work/out" ||
  fail "JSON: no name beside 255: $(cat "$work/out")"
grep -q '"manipulation":3,"manipulation_name":null,"backup":0' "$work/out" ||
  fail "JSON: code 3 should have a null name: $(cat "$work/out")"
run logs super --csv "${codes[@]}" || fail "logs super --csv of named codes"
grep -q '^1,1,1,7,1,255,2,2024-02-29 13:50:00$' "$work/out" || fail "CSV: $(cat "$work/out")"

# The progress bar, on a terminal (script gives one), counts records of the
# announced total on one line. Not under wine, whose console redraws each
# character with escape codes of its own.
if command -v script >/dev/null && ! windows; then
  script -qefc "$(printf '%q ' "$tolvactl" logs general --csv --out "$work/bar.csv" "${target[@]}")" \
    "$work/typescript" >/dev/null 2>&1 || fail "logs general on a terminal"
  tr '\r' '\n' <"$work/typescript" | grep -Eq "^records 40/40 100% \[#+\] [0-9]+/s" ||
    fail "no records bar: $(tr '\r' '\n' <"$work/typescript" | head -3)"
fi

# A log larger than one read can take says so, and how to read it.
cat >"$work/large.json" <<'JSON'
{ "format": 1, "identity": { "family": 8, "version": "0x2" },
  "general_log": { "generate": { "count": 700000, "seed": 7 } } }
JSON
exec 4< <(exec "$sim" --tcp 127.0.0.1:0 --state "$work/large.json")
large_pid=$!
read -r -t 10 ready <&4
large=(--tcp "${ready#ready tcp }")
run logs general --csv "${large[@]}"
[ $? -eq 1 ] || fail "a log too large for one read did not fail with status 1"
grep -q "the terminal holds 700,000 records, more than one read can take (666,666 of 12 bytes each); read it by position in parts: --from 1 666666, then --from 666667 0" "$work/err" ||
  fail "a log too large for one read: $(cat "$work/err")"
run logs general --csv --from 666667 0 "${large[@]}" || fail "the part after the first 666,666"
[ "$(lines)" -eq 33335 ] || fail "--from 666667 0: $(lines) lines, not a header and 33,334 records"
kill "$large_pid" 2>/dev/null

[ "$failures" -eq 0 ] && echo "all logs output cases passed"
exit $((failures > 0))
