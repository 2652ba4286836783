#!/usr/bin/env bash
# Users kept in step as an operator does it: one terminal's users pulled
# into the table with tolvactl, the plan for the others, tolvad --once with
# users_groups making them match (and its exit status while one is down),
# the changes listed, and the credential list of `tolvactl users` as before.
# Passwords never appear in what is printed. Each terminal is waited for by
# its ready line.
set -euo pipefail
tolvactl=$1 tolvad=$2 sim=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
source "$here/../../tools/tolvactl/tests/expect.sh"
source "$here/cases.sh"

cat >source.json <<'JSON'
{"users": [{"enroll_number": 1, "privilege": 4, "name": "Ana Lima",
            "credentials": [{"backup_number": 0}, {"backup_number": 10, "value": 918273}]},
           {"enroll_number": 2, "name": "Bo", "credentials": [{"backup_number": 11, "value": 4455}]}]}
JSON
cat >stale.json <<'JSON'
{"users": [{"enroll_number": 9, "name": "Old", "credentials": [{"backup_number": 10, "value": 1}]}]}
JSON
start() {  # start FLAGS...: a terminal on a free port; its port in $port
  exec {fd}< <(exec "$sim" --tcp 127.0.0.1:0 "$@")
  pids+=($!)
  read -r -t 20 line <&"$fd"
  port=${line##*:}
}
start --type 8 --version 1 --state source.json
source_port=$port
start --type 3 --version 0x312 --state stale.json
stale_port=$port
start --type 5
small_port=$port
export XDG_CONFIG_HOME=$work/config TOLVA_ANSI_CODEPAGE=1252
mkdir -p config/tolva
terminals() {  # terminals SMALL_PORT: the file of terminals
  cat >config/tolva/terminals.toml <<TOML
[source]
tcp = "127.0.0.1:$source_port"
[stale]
tcp = "127.0.0.1:$stale_port"
machine = 2
groups = ["staff-doors"]
[small]
tcp = "127.0.0.1:$1"
machine = 3
groups = ["staff-doors"]
TOML
}
terminals "$small_port"
db=sqlite:$work/db/users.sqlite
cat >tolvad.toml <<TOML
database = "$db"
terminals = "$work/config/tolva/terminals.toml"
users_groups = ["staff-doors"]
TOML

expect 1 "users not compared: .*stale: the users table is empty" "^stale: not compared" "" \
  -- users plan --group staff-doors --db "$db"
expect 0 "" "^users: 2$" "" -- users pull -t source --db "$db"
expect 0 "" "^credentials: 3$" "" -- users pull -t source --db "$db"
expect 0 "" "^stale: 7 changes to make$" "" -- users plan --group staff-doors --db "$db"
expect 0 "" "^  delete user 9 credential 10$" "" -- users plan -t stale --db "$db"
expect 0 "" '"in_step": false' "" -- users plan -t small --db "$db" --json
expect 2 "name one with -t NAME, a group with --group G, or --all-terminals" "" "" \
  -- users sync --db "$db"
expect 2 "users pull reads a terminal of the file of terminals" "" "" -- users pull --db "$db"
# The terminal's own credential list, unchanged by the subcommands beside it.
expect 0 "" "^1,1,10,4,1$" "" -- users -t source --csv --no-names

check="$("$tolvad" --check-config tolvad.toml)"
grep -q "^users kept in step: 2 terminals$" <<<"$check" || fail "check-config: $check"
# One terminal down: the pass fails (1) and says which; the other is synced.
terminals 1
"$tolvad" --config tolvad.toml --once >once.out 2>&1 && fail "tolvad --once with a terminal down succeeded"
grep -q "^tolvad: stale: users in step (7 changes)$" once.out || fail "stale not synced: $(cat once.out)"
grep -q "^tolvad: small: users not in step: " once.out || fail "small not reported: $(cat once.out)"
# Back: the next pass finishes it, and then nothing is left to do.
terminals "$small_port"
"$tolvad" --config tolvad.toml --once >once.out 2>&1 || fail "tolvad --once: $(cat once.out)"
grep -q "^tolvad: small: users in step (5 changes)$" once.out || fail "small: $(cat once.out)"
grep -q "^tolvad: stale: users in step (0 changes)$" once.out || fail "stale again: $(cat once.out)"
expect 0 "" "^stale: in step$" "" -- users plan --all-terminals --db "$db"
expect 0 "" "small  add user 2 name: ok$" "" -- users changes --db "$db"
expect 0 "" '"outcome": "failed"' "" -- users changes --db "$db" --json --limit 100
expect 0 "" "^enroll,number,backup" "" -- users -t stale --csv
if grep -q "^9," "$work/out"; then fail "user 9 was not deleted from stale"; fi
# No password or card value reaches what is printed.
for file in once.out "$work/out"; do
  if grep -Eq "918273|4455" "$file"; then fail "a credential value was printed in $file"; fi
done
"$tolvactl" users changes --db "$db" --json --limit 100 >changes.json
if grep -Eq "918273|4455" changes.json; then fail "a credential value is in the changes"; fi
finish
