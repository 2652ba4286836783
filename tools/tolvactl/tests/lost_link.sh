#!/usr/bin/env bash
# A link that dies ends backup and restore at once: status 1, where it
# stopped and how far it got, the good backup file untouched; a terminal that
# stops answering ends the job at its first time-out. Restore leaves the
# terminal's own machine number alone unless asked; long jobs show users done
# of the total on a terminal and nothing otherwise.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cat >"$work/users.json" <<'JSON'
{ "format": 1, "identity": { "family": 3, "version": "0x312" },
  "users": { "generate": { "count": 50, "seed": 3, "templates": 2 } } }
JSON
users=(--sim-args "--state $work/users.json")
expect 0 "" "" "" -- backup "$work/office.json" "${users[@]}"
good=$(cksum <"$work/office.json")

# Faults of the simulated terminal, by when the link goes: its replies cut
# off after 20,000 bytes (among the users) or 3,000 (among the settings), or
# no answer after 200 packets. Each backup fails within one time-out (5 s;
# wine starts each program slower).
limit=8
windows && limit=15
while IFS='|' read -r fault stopped; do
  start=$SECONDS
  expect 1 "the link to the terminal was lost reading $stopped: .*; the backup was not written" "" "" -- \
    backup "$work/office.json" --sim-args "--state $work/users.json $fault"
  [ $((SECONDS - start)) -le "$limit" ] || fail "backup with $fault took $((SECONDS - start)) s"
  [ "$(cksum <"$work/office.json")" = "$good" ] || fail "backup with $fault replaced the good file"
done <<'CASES'
--close-after 20000|user [0-9]+ (credential [0-9]+|name)
--close-after 3000|(setting [0-9]+|long setting [0-9]|bells)
--silent-after 200|user [0-9]+ (credential [0-9]+|name)
CASES

# Restore: the users of the file written until the link goes, then a stop
# that says how far it got.
empty() { echo '{"format": 1, "identity": {"family": 3, "version": "0x312"}}' >"$work/$1"; }
empty empty.json
expect 1 "the link to the terminal was lost writing .* of user [0-9]+: .*; the restore stopped at user ([2-9]|[1-4][0-9]) of 50, with [0-9]+ users restored before it \([0-9]+ in part\) and [1-9][0-9]* credentials written$" \
  "" "" -- restore "$work/office.json" --sim --sim-args "--state $work/empty.json --close-after 12000"
expect 1 "the link to the terminal was lost .*; the restore stopped before the users, with 0 users restored" \
  "" "" -- restore "$work/office.json" --sim --sim-args "--state $work/empty.json --close-after 3000"

# The machine number (setting 1) stays the terminal's own unless asked.
empty numbered.json
expect 0 "" "" "" -- settings set 1 7 --sim-args "--state $work/numbered.json --save"
expect 0 "" "" "" -- backup "$work/numbered-backup.json" --sim-args "--state $work/numbered.json"
for flags in "" --write-machine-number; do
  empty fresh.json
  fresh=(--sim-args "--state $work/fresh.json --save")
  # shellcheck disable=SC2086
  expect 0 "" "users_restored: 0" "" -- restore "$work/numbered-backup.json" $flags "${fresh[@]}"
  want=1
  [ -n "$flags" ] && want=7
  expect 0 "" "^setting.1: $want$" "" -- settings get 1 "${fresh[@]}"
done

# Progress: users done of the total on a terminal (script gives one), nothing
# on standard error otherwise. Not under wine, whose console redraws with
# escape codes of its own.
expect 0 "" "" "" -- backup "$work/quiet.json" "${users[@]}"
! grep -q "users \[" "$work/err" || fail "backup drew progress on a file: $(cat "$work/err")"
if command -v script >/dev/null && ! windows; then
  while IFS='|' read -r state job; do
    read -ra words <<<"$job"
    script -qefc "$(printf '%q ' "$tolvactl" "${words[@]}" --sim-args "--state $work/$state")" \
      "$work/typescript" >/dev/null 2>&1 || fail "$job on a terminal"
    tr '\r' '\n' <"$work/typescript" | grep -Eq "^users \[#+\] 50/50" ||
      fail "$job: no users bar: $(tr '\r' '\n' <"$work/typescript" | head -3)"
  done <<CASES
users.json|backup $work/bar.json
empty.json|restore $work/office.json --sim
CASES
fi

[ "$failures" -eq 0 ] && echo "all lost link cases passed"
exit $((failures > 0))
