#!/usr/bin/env bash
# Commands that erase or switch off connect first, then ask, naming the
# terminal, unless --yes; --dry-run says what would be sent and sends nothing.
# A file the command cannot use says why, in words.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"

asked="the family-3 terminal at 127\.0\.0\.1:[0-9]+ \(simulated\)\? \[y/N\]"
expect 1 "^Switch off $asked tolvactl: not confirmed: nothing sent" "" "" -- poweroff --sim
expect 1 "not confirmed" "" "n
" -- poweroff --sim
expect 0 "^Switch off $asked" "^powered_off: true" "y
" -- poweroff --sim
expect 0 "" "^powered_off: true" "" -- poweroff --sim --yes
expect 0 "" "^dry run: would switch off the family-3 terminal at .* with _PowerOffDevice; nothing sent$" \
  "" -- poweroff --sim --dry-run
expect 0 "" '^  "dry_run": true,$' "" -- poweroff --sim --dry-run --json
expect 0 "" '^  "call": "_PowerOffDevice"$' "" -- poweroff --sim --dry-run --json
expect 1 "^Erase the general \(attendance\) log on $asked" "" "" -- clear glog --sim
expect 0 "" "^dry run: would erase all users, credentials and both logs on .* with _ClearKeeperData" \
  "" -- clear all --sim --dry-run

# Bells on a terminal that stays up between the commands.
exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --type 3)
sim_pid=$!
read -r -t 10 ready <&3
target=(--tcp "${ready#ready tcp }")
echo '{"parameter": 0, "bells": [{"active": 1, "hour": 8, "minute": 30}]}' >"$work/one.json"
echo '{"parameter": 0, "bells": []}' >"$work/none.json"
expect 0 "" "^ 0  on      08:30" "" -- bells set "$work/one.json" "${target[@]}"
expect 1 "^Write a bell table with 0 of [0-9]+ bells on \(now 1\) to the family-3 terminal at .*\? \[y/N\]" \
  "" "" -- bells set "$work/none.json" "${target[@]}"
expect 0 "" "^dry run: would write a bell table with 0 of [0-9]+ bells on \(now 1\)" "" -- \
  bells set "$work/none.json" --dry-run "${target[@]}"
expect 0 "" '^  "action": "write a bell table with 0 of [0-9]+ bells on \(now 1\) to ' "" -- \
  bells set "$work/none.json" --dry-run --json "${target[@]}"
expect 0 "" "^ 0  on      08:30" "" -- bells get "${target[@]}"
expect 0 "" "^ 0  off     00:00" "" -- bells set "$work/none.json" --yes "${target[@]}"

# Files in words: the line of a syntax error, the bell and the rule it breaks.
printf '{"bells": [\n' >"$work/cut.json"
expect 1 "not JSON: parse error at line 2" "" "" -- bells set "$work/cut.json" "${target[@]}"
grep -q "json.exception" "$work/err" && { echo "FAIL: the JSON library's tag shown"; failures=$((failures + 1)); }
echo '{"bells": [{}, {"active": 1, "hour": 25}]}' >"$work/late.json"
expect 1 "bell 1: hour takes 0\.\.23, not 25" "" "" -- bells set "$work/late.json" "${target[@]}"
echo '{"bells": [{"minute": "ten"}]}' >"$work/words.json"
expect 1 "bell 0: minute takes 0\.\.59, not \"ten\"" "" "" -- bells set "$work/words.json" "${target[@]}"
echo '{"bells": [{"active": 1, "time": "08:30"}]}' >"$work/field.json"
expect 1 "bell 0 has a field 'time' this terminal's bells do not have \(they take active, hour, minute" "" "" -- \
  bells set "$work/field.json" "${target[@]}"
echo '{"month": 1, "day": 2}' >"$work/no-time.json"
expect 1 "no-time\.json: long setting 1 has no \"time\"" "" "" -- long set 1 "$work/no-time.json" "${target[@]}"
grep -q "json.exception" "$work/err" && { echo "FAIL: the JSON library's tag shown"; failures=$((failures + 1)); }
echo '{"flags": [[1, "x"]]}' >"$work/flags.json"
expect 1 "long setting 7: flags\[0\]\[1\] takes a whole number, not \"x\"" "" "" -- \
  long set 7 "$work/flags.json" "${target[@]}"
echo '{"bell": []}' >"$work/typo.json"
expect 1 "no \"bells\" list" "" "" -- bells set "$work/typo.json" "${target[@]}"

[ "$failures" -eq 0 ] && echo "all confirmation cases passed"
exit $((failures > 0))
