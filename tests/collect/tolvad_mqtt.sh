#!/usr/bin/env bash
# tolvad_mqtt.sh TOLVAD SIM: tolvad publishing to a mosquitto broker of the
# test's own (127.0.0.1, a free port, a configuration and persistence in a
# temporary folder) while two simulated terminals' logs grow and one pushes
# events. The broker is down when tolvad starts, comes up, is stopped
# mid-stream and started again; then every stored record and event has
# arrived at a subscriber, with the documented payload, each log in the
# order of its positions, repeated only when a connection ended with it in
# flight. tolvad's words never hold the broker password.
set -euo pipefail
source "$(dirname "$0")/cases.sh"
tolvad=$1 sim=$2
mosquitto=$(command -v mosquitto || echo /usr/sbin/mosquitto)
work=$(mktemp -d)
[ -z "${TOLVA_TEST_KEEP:-}" ] || echo "work: $work"
pids=()
broker=
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  if [ -n "$broker" ]; then kill "$broker" && wait "$broker" 2>/dev/null || true; fi
  [ -n "${TOLVA_TEST_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

free_port() {  # free_port tcp|udp
  python3 -c 'import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM if sys.argv[1] == "tcp" else socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' "$1"
}
count() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])' db/punches.sqlite "$1" 2>/dev/null || echo 0; }
arrived() { grep -c "^tolva/.*/$1 " messages || true; }
# wait_for SECONDS COMMAND...: until the command succeeds, or fail.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  fail "waited ${seconds}s for: $*"
  return 1
}

port=$(free_port tcp)
mkdir broker
cat >broker/mosquitto.conf <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
# The subscriber may come back after tolvad: the broker keeps all for it.
max_queued_messages 0
persistence_location $work/broker/
log_dest file $work/broker/log
log_type all
user $(id -un)
CONF
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
start_broker() {
  "$mosquitto" -c broker/mosquitto.conf >>broker/out 2>&1 &
  broker=$!
  wait_for 10 listening
}
stop_broker() {  # SIGTERM: the broker keeps what it acknowledged for the subscriber
  kill "$broker"
  wait "$broker" 2>/dev/null || true
  broker=
}

# A subscriber of its own session (QoS 1, kept across the broker's
# restarts), subscribed before anything is published: a probe arrives.
start_broker
mosquitto_sub -h 127.0.0.1 -p "$port" -i tolva-test-subscriber -c -q 1 -t 'tolva/#' -v \
  >messages 2>subscriber.err &
pids+=($!)
probe() {
  mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 -t tolva/probe -m probe 2>/dev/null
  grep -q '^tolva/probe probe' messages
}
wait_for 10 probe
stop_broker

# Two terminals whose logs grow (a punch every 20 ms), one also pushing
# events, and one whose name holds the topic tree's separator and wildcards.
events_port=$(free_port udp)
printf '{"general_log": {"generate": {"count": 3000, "seed": 1}, "punch_every_ms": 20}}\n' >a.json
printf '{"general_log": {"generate": {"count": 2000, "seed": 2}, "punch_every_ms": 20}}\n' >b.json
exec {fd}< <(exec "$sim" --type 3 --version 0x312 --tcp 127.0.0.1:0 --state a.json \
  --push-udp "127.0.0.1:$events_port" --push-rate 20 --push-delay 500 \
  --terminal "--type 3 --version 0x312 --tcp 127.0.0.1:0 --state b.json")
sims=$!
pids+=($sims)
read -r -t 20 line_a <&"$fd"
read -r -t 20 line_b <&"$fd"
cat >terminals.toml <<TOML
[front-door]
tcp = "127.0.0.1:${line_a##*:}"
machine = 1
["hall/2+#"]
tcp = "127.0.0.1:${line_b##*:}"
machine = 2
TOML
printf 's3cret-pw\n' >mqtt.password
cat >tolvad.toml <<TOML
database = "sqlite:db/punches.sqlite"
terminals = "terminals.toml"
interval = 1
events_port = $events_port
events_sender = "127.0.0.1"
mqtt = "mqtt://127.0.0.1:$port"
mqtt_user = "tolvad"
mqtt_client_id = "tolvad-test"
mqtt_password_file = "mqtt.password"
http_listen = "127.0.0.1:0"
TOML

# The broker down at the start: records and events wait in the outbox.
"$tolvad" --config tolvad.toml >tolvad.err 2>&1 &
tolvad_pid=$!
pids+=($tolvad_pid)
waiting() { [ "$(count 'SELECT count(*) FROM outbox')" -ge 5000 ] && [ "$(count 'SELECT count(*) FROM events')" -gt 0 ]; }
wait_for 20 waiting
grep -q "MQTT broker 127.0.0.1:$port: .*trying again" tolvad.err ||
  fail "no word of the broker being away: $(head -3 tolvad.err)"
[ "$(arrived record)" -eq 0 ] || fail "records arrived with no broker"

# The broker comes; once records flow it is frozen, so that the messages
# of the next pass stay unacknowledged in flight, and stopped while they
# are: they are sent again. The outbox grows while it is away.
start_broker
flowing() { [ "$(arrived record)" -ge 500 ]; }
wait_for 20 flowing
kill -STOP "$broker"
sleep 1.5
kill -TERM "$broker"
kill -CONT "$broker"
wait "$broker" 2>/dev/null || true
broker=
sleep 1
start_broker
# Then the logs and events stop growing, and the outbox empties.
sleep 1
kill "$sims"
wait "$sims" 2>/dev/null || true
sleep 1.5  # a pass that was reading ends
drained() { [ "$(count 'SELECT count(*) FROM outbox')" -eq 0 ]; }
wait_for 30 drained
# The metrics say the broker holds the connection again.
api=$(sed -n 's/^tolvad: HTTP API on \([0-9.:]*\).*/\1/p' tolvad.err | head -1)
python3 -c 'import sys, urllib.request; print(urllib.request.urlopen("http://" + sys.argv[1] + "/metrics", timeout=5).read().decode())' \
  "$api" >metrics.txt || fail "no metrics from $api"
grep -q '^tolvad_broker_up 1$' metrics.txt || fail "the metrics do not show the broker up: $(grep broker metrics.txt)"
kill -TERM "$tolvad_pid"
wait "$tolvad_pid" || fail "tolvad ended with status $?"
all_arrived() {
  [ "$(arrived record | tr -d ' ')" -ge "$(count 'SELECT count(*) FROM general_records')" ] &&
    [ "$(arrived event)" -ge "$(count 'SELECT count(*) FROM events')" ]
}
wait_for 10 all_arrived || true
grep -Eq "MQTT broker .*, [1-9][0-9]* unacknowledged messages to send again" tolvad.err ||
  fail "nothing was in flight when the broker went: $(grep MQTT tolvad.err | tail -3)"
[ "$(grep -c 'publishing to the MQTT broker' tolvad.err)" -ge 2 ] ||
  fail "tolvad did not connect again: $(grep MQTT tolvad.err | tail -3)"
! grep -q s3cret-pw tolvad.err || fail "tolvad's words hold the broker password"

# Every stored record and event against what arrived.
python3 - db/punches.sqlite messages <<'PY' || fail "the messages are not what was stored"
import base64, json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
def level(name):
    return "".join(c if c not in "/+#%" and 0x20 <= ord(c) != 0x7f else "%%%02X" % ord(c) for c in name)
arrivals = []
for line in open(sys.argv[2], encoding="utf-8"):
    topic, _, payload = line.rstrip("\n").partition(" ")
    if topic != "tolva/probe":
        arrivals.append((topic, payload))
bad = 0
def complain(*words):
    global bad
    bad += 1
    if bad <= 5:
        print(*words)
# Records: each once at least, as stored; each log in the order of positions.
columns = ["terminal", "epoch", "position", "terminal_number", "enroll", "enroll_terminal",
           "verify_mode", "time"]
stored = {}
for row in db.execute("SELECT " + ", ".join(columns) + " FROM general_records"):
    record = dict(zip(columns, row))
    record["log"] = "general"
    stored[(record["terminal"], record["epoch"], record["position"])] = record
seen, last, repeats = set(), {}, 0
events = {}
for topic, payload in arrivals:
    message = json.loads(payload)
    if topic.endswith("/event"):
        if topic != "tolva//event" or message["terminal"] is not None:
            complain("an event on", topic, payload)
        key = (message["received"], base64.b64decode(message["payload_base64"]))
        events[key] = events.get(key, 0) + 1
        continue
    key = (message["terminal"], message["epoch"], message["position"])
    if key not in stored:
        complain("not stored:", payload)
        continue
    if topic != "tolva/" + level(message["terminal"]) + "/record":
        complain("on", topic, payload)
    if message != stored[key] or list(message) != ["terminal", "log", "epoch", "position",
            "terminal_number", "enroll", "enroll_terminal", "verify_mode", "time"]:
        complain("not as stored:", payload, stored[key])
    if key in seen:
        repeats += 1
        continue
    seen.add(key)
    log = key[:2]
    if last.get(log, 0) >= key[2]:
        complain("out of order:", key, "after", last[log])
    last[log] = key[2]
missing = set(stored) - seen
if missing:
    complain(len(missing), "stored records never arrived, e.g.", sorted(missing)[:3])
# tolvad sends a message again only when a connection ended with it in
# flight (at most 64): once here, the broker stopped mid-stream. (The
# broker may repeat more to the subscriber across its own restart.)
sent = sum(1 for line in open("broker/log") if "Received PUBLISH from tolvad-test " in line)
if sent > len(stored) + db.execute("SELECT count(*) FROM events").fetchone()[0] + 64:
    complain("tolvad sent", sent, "messages for", len(stored), "records and the events")
for received, payload in db.execute("SELECT received, CAST(payload AS BLOB) FROM events"):
    if (received, payload) not in events:
        complain("an event never arrived:", received, payload)
print(len(seen), "records", "(%d repeated)" % repeats, len(events), "events arrived;", sent,
      "sent;",
      len(set(t for t, _, _ in stored)), "terminals")
sys.exit(1 if bad else 0)
PY
finish
