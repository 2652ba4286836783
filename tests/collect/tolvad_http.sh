#!/usr/bin/env bash
# tolvad_http.sh TOLVAD SIM sqlite|postgres: tolvad's HTTP API against
# simulated terminals, every answer held against tools/tolvad/http/openapi.json
# by http_checks.py. The API listens on a free port of 127.0.0.1, which
# tolvad names on standard error; the postgres run goes beside
# with_postgres.sh's cluster.
set -euo pipefail
source "$(dirname "$0")/cases.sh"
tolvad=$1 sim=$2 kind=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

start() {  # start STATE FLAGS...: a terminal on a free port; its port in $port
  local state=$1
  shift
  exec {fd}< <(exec "$sim" --tcp 127.0.0.1:0 --state "$state" "$@")
  pids+=($!)
  read -r -t 20 line <&"$fd"
  port=${line##*:}
}
# 250 records: pages of 100 come to three.
echo '{"general_log": {"generate": {"count": 250, "seed": 5}}}' >front.json
echo '{"general_log": {"records": [{"time": "2024-03-01 08:00:00", "enroll": 7}]}}' >back.json
start front.json
front=$port
start back.json --key 1234
back=$port
start back.json
spare=$port

cat >terminals.toml <<TOML
# The doors of the building.
[front]
tcp = "127.0.0.1:$front"
machine = 1

# kept as it is by every change
[back]
tcp = "127.0.0.1:$back"
machine = 2
key = 1234
TOML
udp=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
token=0123456789abcdef0123456789abcdef
(umask 077 && echo "$token" >api-token)
database="sqlite:db/punches.sqlite"
[ "$kind" = postgres ] && database=$TOLVA_TEST_POSTGRES
cat >tolvad.toml <<TOML
database = "$database"
terminals = "terminals.toml"
interval = 3600
logs = "both"
events_port = $udp
http_listen = "127.0.0.1:0"
api_token_file = "api-token"
TOML

# A token file others may read is refused, as is a listen address that is none.
chmod 644 api-token
"$tolvad" --check-config tolvad.toml >out 2>&1 && fail "a token file others may read was taken"
grep -q "may be read by others than its owner" out || fail "the token file's refusal: $(cat out)"
chmod 600 api-token
sed 's/^http_listen = .*/http_listen = "localhost:80"/' tolvad.toml >bad.toml
"$tolvad" --check-config bad.toml >out 2>&1 && fail "http_listen took a host name"
grep -q 'bad.toml:6: http_listen takes "ADDRESS:PORT"' out || fail "http_listen's refusal: $(cat out)"

"$tolvad" --config tolvad.toml 2>service.err &
service=$!
pids+=($service)
address=
for _ in $(seq 200); do
  address=$(sed -n 's/^tolvad: HTTP API on \([0-9.]*:[0-9]*\).*/\1/p' service.err)
  [ -n "$address" ] && grep -q "front: stored" service.err && break
  sleep 0.1
done
[ -n "$address" ] || { fail "tolvad named no API address"; sed 's/^/  /' service.err; finish; }

python3 "$here/http_checks.py" --base "http://$address" --openapi "$here/../../tools/tolvad/http/openapi.json" \
  --token "$token" --terminals terminals.toml --spare "$spare" --sim "$sim" --udp "$udp" \
  --kind "$kind" || fail "the API's checks"

kill -TERM "$service"
status=0
wait "$service" || status=$?
[ "$status" -eq 0 ] || { fail "tolvad ended with status $status"; sed 's/^/  /' service.err; }
finish
