#!/usr/bin/env bash
# fault_rounds.sh TOLVAD TOLVACTL SIM [postgres]: rounds of random faults
# against three simulated terminals whose logs grow all the while (a punch
# every few milliseconds): tolvad killed with -9 once it has committed, the
# disk full under it (a file size limit), on PostgreSQL the server stopped
# mid-pass and started again, and clean passes. Then the database is held
# against each terminal's log, read by tolvactl, record by record: every
# position from 1 on stored once, with the terminal's own record. The
# rounds' faults come from a seed printed first, so that a failing run can
# be repeated (FAULT_SEED).
set -euo pipefail
source "$(dirname "$0")/cases.sh"
tolvad=$1 tolvactl=$2 sim=$3 kind=${4:-sqlite}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
seed=${FAULT_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "fault seed $seed"
RANDOM=$seed
if [ "$kind" = postgres ]; then
  : "${TOLVA_TEST_POSTGRES:?run by with_postgres.sh}"
  database=$TOLVA_TEST_POSTGRES
else
  database=sqlite:$work/db/punches.sqlite
fi
# The stored records of one terminal's current epoch, by position, as CSV.
stored_csv() {
  python3 - "$kind" "$database" "$1" <<'PY'
import sys
kind, url, terminal = sys.argv[1:4]
query = ("SELECT position, terminal_number, enroll, enroll_terminal, verify_mode, {time} "
         "FROM general_records WHERE terminal = {p} AND epoch = "
         "(SELECT general_epoch FROM terminals WHERE name = {p}) ORDER BY position")
if kind == "sqlite":
    import sqlite3
    rows = sqlite3.connect(url[len("sqlite:"):]).execute(
        query.format(time="time", p="?"), (terminal, terminal)).fetchall()
else:
    import subprocess
    sql = query.format(time="raw_time", p="'" + terminal + "'")
    out = subprocess.run(["psql", url, "-X", "-q", "-t", "-A", "-F", ",", "-c", sql],
                         check=True, capture_output=True, text=True).stdout
    rows = [line.split(",") for line in out.splitlines() if line]
for row in rows:
    print(",".join(str(v) for v in row))
PY
}
count() { stored_csv "$1" | wc -l; }

flags=()
for i in 1 2 3; do
  printf '{"general_log": {"generate": {"count": %d, "seed": %d}, "punch_every_ms": %d}}\n' \
    $((20000 * i)) "$i" $((3 + i)) >"state$i.json"
  words="--type 3 --version 0x312 --tcp 127.0.0.1:0 --state state$i.json"
  if [ "$i" -eq 1 ]; then flags+=($words); else flags+=(--terminal "$words"); fi
done
exec 3< <(exec "$sim" "${flags[@]}")
pids+=($!)
ports=()
: >terminals.toml
for i in 1 2 3; do
  read -r -t 30 line <&3
  ports+=("${line##*:}")
  printf '[t%d]\ntcp = "127.0.0.1:%s"\nmachine = %d\n' "$i" "${line##*:}" "$i" >>terminals.toml
done
# Leases of two seconds: a pass killed on PostgreSQL holds its terminals no
# longer than that.
printf 'database = "%s"\nterminals = "terminals.toml"\nlease = 2\n' "$database" >tolvad.toml

total() { local n=0; for i in 1 2 3; do n=$((n + $(count "t$i"))); done; echo "$n"; }
for round in $(seq 10); do
  fault=$((RANDOM % 4))
  [ "$kind" = postgres ] || [ "$fault" -ne 2 ] || fault=1
  before=$(total 2>/dev/null || echo 0)
  case $fault in
    0)  # killed with -9 once it has committed something
      "$tolvad" --config tolvad.toml --once >/dev/null 2>&1 &
      pid=$!
      # (a pass that ends first, its terminals still leased to a collector
      # the last fault left behind, has nothing to be killed in)
      for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        [ "$(total 2>/dev/null || echo 0)" -gt "$before" ] && break
        sleep 0.05
      done
      kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      ;;
    1)  # the disk full: no file may grow past a size near the database's
      limit=$(( $(du -sk db 2>/dev/null | cut -f1 || echo 0) + 200 + RANDOM % 2000 ))
      ( trap '' XFSZ; ulimit -f "$limit"; exec "$tolvad" --config tolvad.toml --once ) \
        >fault.out 2>&1 || true
      ;;
    2)  # the database stopped mid-pass, started again
      "$tolvad" --config tolvad.toml --once >fault.out 2>&1 &
      pid=$!
      sleep "0.$((RANDOM % 5))"
      "$TOLVA_TEST_POSTGRES_CTL" stop
      wait "$pid" 2>/dev/null || true
      "$TOLVA_TEST_POSTGRES_CTL" start
      ;;
    3)  # a clean pass
      "$tolvad" --config tolvad.toml --once >fault.out 2>&1 || fail "round $round: a clean pass failed: $(cat fault.out)"
      ;;
  esac
  echo "round $round: fault $fault, $before records stored before, $(total) after"
done
# One pass after the faults, then the database against each terminal's log
# as it is now (it has grown since: what the database holds is its start).
"$tolvad" --config tolvad.toml --once >final.out 2>&1 || fail "the last pass failed: $(cat final.out)"
for i in 1 2 3; do
  "$tolvactl" logs general --csv --tcp "127.0.0.1:${ports[$((i - 1))]}" --machine "$i" 2>/dev/null |
    tail -n +2 | awk '{ print NR "," $0 }' >"log$i.csv"
  stored_csv "t$i" >"db$i.csv"
  n=$(wc -l <"db$i.csv")
  [ "$n" -ge $((20000 * i)) ] || fail "t$i: $n records stored, fewer than the $((20000 * i)) it started with"
  head -n "$n" "log$i.csv" | cmp -s - "db$i.csv" ||
    fail "t$i: the database is not the terminal's log: $(diff <(head -n "$n" "log$i.csv") "db$i.csv" | head -3)"
done

finish
