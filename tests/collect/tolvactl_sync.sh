#!/usr/bin/env bash
# tolvactl sync and records: a terminal of the file of terminals stored in
# the database through the collector, again with nothing new, the stored
# records queried, and the usage errors. The terminal is waited for by its
# ready line.
set -euo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
source "$(dirname "$0")/../../tools/tolvactl/tests/expect.sh"

cat >state.json <<'JSON'
{"general_log": {"records": [
  {"time": "2024-03-01 08:00:00", "enroll": 7},
  {"time": "2024-03-01 12:30:00", "enroll": 8},
  {"time": "2024-03-02 08:05:00", "enroll": 7}]},
 "super_log": {"records": [{"time": "2024-03-01 07:00:00", "manager": 1, "target": 7, "manipulation": 3}]}}
JSON
exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --state state.json)
pids+=($!)
read -r -t 20 line <&3
port=${line##*:}
export XDG_CONFIG_HOME=$work/config
mkdir -p config/tolva
printf '[front]\ntcp = "127.0.0.1:%s"\ngroups = ["doors", "hall"]\n[gone]\ntcp = "127.0.0.1:1"\nmachine = 2\ngroups = "yard"\n' "$port" \
  >config/tolva/terminals.toml
db=sqlite:$work/punches.sqlite

# A database whose records tolvad publishes: what sync stores goes to the
# outbox as well.
expect 0 "" "^front: stored 4 records$" "" -- sync -t front --db "$db" --logs both
python3 - "$work/punches.sqlite" <<'PY' || failures=$((failures + 1))
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
outbox = db.execute("SELECT count(*) FROM outbox").fetchone()[0]
if outbox != 0:
    sys.exit(f"FAIL: {outbox} messages in the outbox of a database nobody publishes")
db.execute("INSERT INTO settings VALUES ('publish_outbox', 'on')")
db.commit()
PY
cp "$work/punches.sqlite" "$work/published.sqlite"
python3 - "$work/published.sqlite" <<'PY' || failures=$((failures + 1))
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for table in ("general_records", "super_records", "terminals", "collection_runs"):
    db.execute("DELETE FROM " + table)
db.commit()
PY
expect 0 "" "^front: stored 4 records$" "" -- sync -t front --db "sqlite:$work/published.sqlite" --logs both
python3 - "$work/published.sqlite" <<'PY' || failures=$((failures + 1))
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
topics = [row[0] for row in db.execute("SELECT topic FROM outbox ORDER BY id")]
if topics != ["tolva/front/record"] * 4:
    sys.exit(f"FAIL: the outbox holds {topics}, not the 4 records stored")
PY
expect 0 "" '"stored": 0' "" -- sync -t front --db "$db" --logs both --json
expect 0 "" "^front,1,3,[-0-9]+,7,[-0-9]+,[-0-9]+,2024-03-02 08:05:00$" "" -- records --db "$db" --csv
expect 0 "" '"count": 2' "" -- records --db "$db" --user 7 --json
expect 0 "" '"count": 1' "" -- records --db "$db" --since 2024-03-01 --until "2024-03-01 12:00" --json
expect 0 "" '"count": 1' "" -- records --db "$db" --log super --user 7 --json
expect 0 "" '"count": 0' "" -- records --db "$db" -t nobody --json
expect 1 "not collected: gone: the link to 127.0.0.1:1 did not open" "^front: stored 0 records" "" \
  -- sync --all-terminals --db "$db"
# A group: its terminals only; a group no terminal is in names those there are.
expect 0 "" "^front: stored 0 records$" "" -- sync --group hall --db "$db"
expect 1 "not collected: gone:" "^front: stored 0 records" "" -- sync --group doors --group yard --db "$db"
expect 2 "no terminal of .* is in the group 'dors' \(its groups: doors, hall, yard\)" "" "" \
  -- sync --group dors --db "$db"
expect 2 "name one with -t NAME, a group with --group G, or --all-terminals" "" "" -- sync --db "$db"
expect 2 "name one with -t NAME, a group with --group G, or --all-terminals" "" "" \
  -- sync -t front --all-terminals --db "$db"
expect 2 "name one with -t NAME, a group with --group G, or --all-terminals" "" "" \
  -- sync --group hall --all-terminals --db "$db"
expect 2 "no terminal named 'nobody'" "" "" -- sync -t nobody --db "$db"
expect 2 "--since takes YYYY-MM-DD" "" "" -- records --db "$db" --since yesterday
expect 1 "not a URL this program takes" "" "" -- records --db "mysql://x"

if [ "$failures" -ne 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "all cases passed"
