#!/usr/bin/env bash
# Three tolvad sharing one PostgreSQL database (run by with_postgres.sh): 60
# simulated terminals, one collector killed with -9 in the middle of a pass.
# Its terminals are collected by the others once its leases run out, within
# two lease periods; every record is stored once, and no two collectors
# ever ran one terminal at the same time, as the database's own runs tell.
set -euo pipefail
source "$(dirname "$0")/cases.sh"
tolvad=$1 sim=$2
: "${TOLVA_TEST_POSTGRES:?run by with_postgres.sh}"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
sql() { psql "$TOLVA_TEST_POSTGRES" -X -q -t -A -c "$1"; }
terminals=60 records=3000 lease=4

# One simulator process holding every terminal, each with a log of its own
# and every reply held 20 ms, so that a pass takes a while.
flags=()
for i in $(seq "$terminals"); do
  printf '{"general_log": {"generate": {"count": %d, "seed": %d}}}\n' "$records" "$i" >"state$i.json"
  words="--type 3 --version 0x312 --tcp 127.0.0.1:0 --reply-delay 20 --state state$i.json"
  if [ "$i" -eq 1 ]; then flags+=($words); else flags+=(--terminal "$words"); fi
done
exec 3< <(exec "$sim" "${flags[@]}")
pids+=($!)
: >terminals.toml
for i in $(seq "$terminals"); do
  read -r -t 30 line <&3
  printf '[t%d]\ntcp = "127.0.0.1:%s"\nmachine = %d\n' "$i" "${line##*:}" "$i" >>terminals.toml
done

for name in a b c; do
  cat >"$name.toml" <<TOML
database = "$TOLVA_TEST_POSTGRES"
terminals = "terminals.toml"
interval = 1
lease = $lease
concurrency = 6
collector = "$name"
http_listen = ""
TOML
done
"$tolvad" --config a.toml 2>a.err &
a=$!
pids+=($a)
# The database's schema is made by the first: the others start behind it.
for _ in $(seq 100); do [ "$(sql "SELECT count(*) FROM pg_tables WHERE tablename = 'leases'")" = 1 ] && break; sleep 0.1; done
[ "$(sql "SELECT count(*) FROM pg_tables WHERE tablename = 'leases'")" = 1 ] ||
  { cat a.err; exit 1; }
"$tolvad" --config b.toml 2>b.err &
pids+=($!)
b=$!
"$tolvad" --config c.toml 2>c.err &
pids+=($!)
c=$!

# a is killed while it holds leases and has stored part of the fleet.
for _ in $(seq 200); do
  held=$(sql "SELECT count(*) FROM leases WHERE holder = 'a'")
  stored=$(sql "SELECT count(*) FROM general_records")
  [ "$held" -gt 0 ] && [ "$stored" -gt 0 ] && break
  sleep 0.05
done
kill -9 "$a"
killed=$(sql "SELECT now()::timestamp")
[ "$held" -gt 0 ] || fail "a never held a lease"

# Every terminal collected whole by the others.
complete() { sql "SELECT count(*) FROM (SELECT terminal FROM general_records GROUP BY terminal HAVING count(*) = $records) AS whole"; }
for _ in $(seq 600); do [ "$(complete)" = "$terminals" ] && break; sleep 0.1; done
[ "$(complete)" = "$terminals" ] || fail "only $(complete) of $terminals terminals were collected whole"
kill -TERM "$b" "$c"
wait "$b" || fail "b ended with status $?"
wait "$c" || fail "c ended with status $?"

[ "$(sql "SELECT count(*) FROM general_records")" = $((terminals * records)) ] ||
  fail "$(sql "SELECT count(*) FROM general_records") records stored, not $((terminals * records))"
[ "$(sql "SELECT count(*) FROM (SELECT terminal FROM general_records GROUP BY terminal HAVING max(position) <> $records) AS gaps")" = 0 ] ||
  fail "a terminal's positions do not run to $records"
# The runs the survivors recorded stored no record twice (a's last ones
# died with it, unrecorded, after committing what they had read).
[ "$(sql "SELECT count(*) FROM (SELECT terminal FROM collection_runs WHERE outcome = 'ok' GROUP BY terminal HAVING sum(records) > $records) AS twice")" = 0 ] ||
  fail "the runs of some terminal stored more than $records records"
# Never two holders: no two collectors' runs of one terminal overlap.
overlaps=$(sql "SELECT count(*) FROM collection_runs x JOIN collection_runs y
  ON x.terminal = y.terminal AND x.holder < y.holder AND x.started < y.ended AND y.started < x.ended")
[ "$overlaps" = 0 ] || fail "$overlaps runs of one terminal by two collectors overlap"
# a's terminals went to the others within two lease periods of its death.
late=$(sql "SELECT count(*) FROM (SELECT terminal, min(started) AS first FROM collection_runs
  WHERE holder <> 'a' AND outcome = 'ok' AND started > '$killed' GROUP BY terminal) AS after
  WHERE first > '$killed'::timestamp + interval '$((2 * lease)) seconds'")
missing=$(sql "SELECT count(*) FROM generate_series(1, $terminals) AS i WHERE NOT EXISTS
  (SELECT 1 FROM collection_runs WHERE terminal = 't' || i AND holder <> 'a' AND outcome = 'ok'
   AND started > '$killed')")
[ "$late" = 0 ] && [ "$missing" = 0 ] ||
  fail "$late terminals collected later than two lease periods after a died, $missing never"
[ "$(sql "SELECT count(DISTINCT holder) FROM collection_runs WHERE outcome = 'ok' AND holder <> 'a'")" = 2 ] ||
  fail "b and c did not both collect"

if [ "$failures" -ne 0 ]; then
  for name in a b c; do sed "s/^/  $name: /" "$name.err" | tail -5; done
fi
finish
