#!/usr/bin/env bash
# tolvad as an operator runs it: the configuration checked without
# connecting, one pass and its exit status, and passes killed with -9 at
# random moments of a large read, after which one more pass leaves every
# record in the database exactly once. Each terminal is waited for by its
# ready line.
set -euo pipefail
source "$(dirname "$0")/cases.sh"
tolvad=$1 sim=$2
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
# expect STATUS PATTERN ARGS...: tolvad's status, and its output matching.
expect() {
  local status=$1 pattern=$2 got=0
  shift 2
  "$tolvad" "$@" >out 2>&1 || got=$?
  if [ "$got" -ne "$status" ] || ! grep -Eq -- "$pattern" out; then
    fail "tolvad $* -> status $got (want $status)"
    sed 's/^/  /' out
  fi
}
# count SQL: a number the database answers, through Python's sqlite3.
count() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])' db/punches.sqlite "$1"; }

# A terminal with a large log, and one with a few records.
cat >large.json <<'JSON'
{"general_log": {"generate": {"count": 300000, "seed": 11}}}
JSON
cat >small.json <<'JSON'
{"general_log": {"records": [{"time": "2024-03-01 08:00:00", "enroll": 7}]}}
JSON
start() {  # start STATE FLAGS...: a terminal on a free port; its port in $port
  local state=$1
  shift
  exec {fd}< <(exec "$sim" --tcp 127.0.0.1:0 --state "$state" "$@")
  pids+=($!)
  read -r -t 20 line <&"$fd"
  port=${line##*:}
}
# Every reply held 25 ms, so that a pass over the large log takes a while.
start large.json --reply-delay 25
large=$port
start small.json
small=$port

cat >terminals.toml <<TOML
[large]
tcp = "127.0.0.1:$large"
machine = 1
[small]
tcp = "127.0.0.1:$small"
machine = 2
TOML
cat >tolvad.toml <<'TOML'
database = "sqlite:db/punches.sqlite"
terminals = "terminals.toml"
logs = "both"
concurrency = 2
TOML

expect 0 "terminals: .*terminals.toml \(2\)" --check-config tolvad.toml
[ ! -e db ] || fail "--check-config made the database"
# Groups choose the terminals; a group no terminal is in is a typo.
cat >grouped.toml <<'TOML'
terminals = "terminals.toml"
groups = ["front"]
move_read_marks = true
TOML
sed -i 's/^machine = 2$/machine = 2\ngroups = ["front"]/' terminals.toml
expect 0 "terminals: .*terminals.toml \(1\)" --check-config grouped.toml
expect 0 "read marks: moved once stored" --check-config grouped.toml
printf 'terminals = "terminals.toml"\ngroups = ["back"]\n' >bad.toml
expect 2 "no terminal of .*terminals.toml is in the group 'back' \(its groups: front\)" --check-config bad.toml
printf 'groups = "front"\n' >bad.toml
expect 2 "bad.toml:1: groups takes a list of non-empty texts" --check-config bad.toml
printf 'move_read_marks = 1\n' >bad.toml
expect 2 "bad.toml:1: move_read_marks takes true or false" --check-config bad.toml
printf 'interval = 0\n' >bad.toml
expect 2 "bad.toml:1: interval takes a whole number 1..86400" --check-config bad.toml
printf 'colour = "blue"\n' >bad.toml
expect 2 "bad.toml:1: unknown key 'colour'" --check-config bad.toml
printf 'terminals = "nowhere.toml"\n' >bad.toml
expect 2 "there is no file of terminals .*nowhere.toml" --check-config bad.toml
expect 2 "name a configuration" --once

# Passes killed part-way through the large terminal's read: each as soon as
# it has committed a batch more than the one before it, with batches still
# to come; each carries on from what the one before committed.
stored() { count 'SELECT count(*) FROM general_records WHERE terminal = "large"' 2>/dev/null || echo 0; }
last=0
for round in 1 2 3; do
  "$tolvad" --config tolvad.toml --once >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1200); do
    n=$(stored)
    [ "$n" -gt "$last" ] && break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  n=$(stored)
  if [ "$n" -le "$last" ] || [ "$n" -ge 300000 ]; then
    fail "round $round: the pass was not killed part-way ($n records stored, $last before)"
  fi
  last=$n
done
expect 0 "large: stored [0-9]+ records" --config tolvad.toml --once
[ "$(count 'SELECT count(*) FROM general_records WHERE terminal = "large"')" = 300000 ] ||
  fail "the large terminal has $(count 'SELECT count(*) FROM general_records WHERE terminal = "large"') records stored, not 300000"
[ "$(count 'SELECT max(position) FROM general_records WHERE terminal = "large"')" = 300000 ] ||
  fail "the large terminal's positions do not run to 300000"
[ "$(count 'SELECT count(*) FROM general_records WHERE terminal = "small"')" = 1 ] ||
  fail "the small terminal's record is not stored once"
expect 0 "large: stored 0 records" --config tolvad.toml --once

# The service: the events a terminal pushes stored as they come, SIGHUP
# reads the file of terminals again, SIGTERM ends it with status 0.
printf '[small]\ntcp = "127.0.0.1:%s"\nmachine = 2\n' "$small" >one.toml
udp=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'database = "sqlite:db/punches.sqlite"\nterminals = "one.toml"\ninterval = 1\nevents_port = %s\nhttp_listen = ""\n' \
  "$udp" >service.toml
"$tolvad" --config service.toml 2>service.err &
service=$!
wait_for() {  # wait_for PATTERN: until service.err holds it, 20 s at the most
  for _ in $(seq 200); do grep -Eq -- "$1" service.err && return 0; sleep 0.1; done
  fail "tolvad never printed '$1'"
  sed 's/^/  /' service.err
  return 1
}
wait_for "small: stored 0 records" || true
grep -q "capturing pushed events on UDP port $udp" service.err || fail "the service did not capture events"
exec 6< <(exec "$sim" --tcp 127.0.0.1:0 --push-udp "127.0.0.1:$udp" --push-burst 5)
pids+=($!)
events=0
for _ in $(seq 100); do
  events=$(count 'SELECT count(*) FROM events')
  [ "$events" -ge 5 ] && break
  sleep 0.1
done
[ "$events" = 5 ] || fail "$events pushed events stored, not 5"
[ "$(count 'SELECT count(*) FROM events WHERE length(payload) > 0')" = 5 ] ||
  fail "pushed events stored without their text"
printf '[large]\ntcp = "127.0.0.1:%s"\nmachine = 1\n' "$large" >>one.toml
kill -HUP "$service"
wait_for "reloaded 2 terminals" || true
kill -TERM "$service"
status=0
wait "$service" || status=$?
[ "$status" -eq 0 ] || fail "tolvad ended with status $status after SIGTERM"
grep -q "tolvad: stopped" service.err || fail "tolvad did not say it stopped"

# A terminal that cannot be reached fails the pass, and is recorded.
printf '[gone]\ntcp = "127.0.0.1:1"\n' >>terminals.toml
expect 1 "gone: not collected: the link to 127.0.0.1:1 did not open" --config tolvad.toml --once
[ "$(count 'SELECT count(*) FROM collection_runs WHERE terminal = "gone" AND outcome = "failed"')" = 2 ] ||
  fail "the unreachable terminal's runs are not recorded"

finish
