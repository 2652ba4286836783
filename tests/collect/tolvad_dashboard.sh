#!/usr/bin/env bash
# tolvad_dashboard.sh TOLVAD SIM SCREENSHOT: tolvad's dashboard in headless
# chromium (dashboard_checks.py) against three terminals: two simulated,
# with punches of today, and one named with markup that no one answers.
# The page's screenshot is left at SCREENSHOT. Exits 77 (skipped) when
# chromium or its driver is missing on a developer's machine; under CI
# that is a failure.
set -euo pipefail
source "$(dirname "$0")/cases.sh"
tolvad=$1 sim=$2 screenshot=$3
here=$(cd "$(dirname "$0")" && pwd)

# Debian's python, which Debian's python3-selenium is for (another python3
# may come first on PATH).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
missing=
for program in chromium chromedriver; do
  command -v "$program" >/dev/null || missing+=" $program"
done
"$python" -c 'import selenium' 2>/dev/null || missing+=" python3-selenium"
if [ -n "$missing" ]; then
  if [ -n "${CI:-}" ]; then
    fail "CI lacks$missing (scripts/install-deps.sh installs chromium, chromium-driver and python3-selenium)"
    finish
  fi
  echo "SKIPPED: the dashboard's test needs$missing (scripts/install-deps.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

start() {  # start STATE: a terminal on a free port; its port in $port
  exec {fd}< <(exec "$sim" --tcp 127.0.0.1:0 --state "$1")
  pids+=($!)
  read -r -t 20 line <&"$fd"
  port=${line##*:}
}
# front: 60 punches today (users 100..159) and one of user 7 long ago;
# back: users 7 and 8 today.
today=$(date +%F)
python3 - "$today" >front.json <<'PY'
import json, sys
day = sys.argv[1]
records = [{"time": "2024-03-01 08:00:00", "enroll": 7}]
records += [{"time": f"{day} {6 + i // 12:02d}:{i % 12 * 5:02d}:00", "enroll": 100 + i}
            for i in range(60)]
print(json.dumps({"general_log": {"records": records}}))
PY
cat >back.json <<JSON
{"general_log": {"records": [{"time": "$today 09:00:00", "enroll": 7},
                             {"time": "$today 10:00:00", "enroll": 8}]}}
JSON
start front.json
front=$port
start back.json
back=$port

markup='<img src=x onerror=window.tolvaInjected=1>'
cat >terminals.toml <<TOML
[front]
tcp = "127.0.0.1:$front"
machine = 1

[back]
tcp = "127.0.0.1:$back"
machine = 2

["$markup"]
tcp = "127.0.0.1:1"
machine = 3
TOML
udp=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >tolvad.toml <<TOML
database = "sqlite:db/punches.sqlite"
terminals = "terminals.toml"
interval = 3600
events_port = $udp
http_listen = "127.0.0.1:0"
TOML

"$tolvad" --config tolvad.toml 2>service.err &
pids+=($!)
address=
for _ in $(seq 200); do
  address=$(sed -n 's/^tolvad: HTTP API on \([0-9.]*:[0-9]*\).*/\1/p' service.err)
  [ -n "$address" ] && grep -q "front: stored" service.err && grep -q "back: stored" service.err &&
    break
  sleep 0.1
done
if [ -z "$address" ] || ! grep -q "back: stored" service.err; then
  fail "tolvad did not collect both terminals with its API up"
  sed 's/^/  /' service.err
  finish
fi

# Chromium keeps whatever it writes under the test's folder.
HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  "$python" "$here/dashboard_checks.py" --base "http://$address" --sim "$sim" --udp "$udp" \
  --markup "$markup" --screenshot "$screenshot" --profile "$work/chromium" ||
  fail "the dashboard's checks"
finish
