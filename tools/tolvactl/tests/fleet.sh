#!/usr/bin/env bash
# Host names and whole fleets: a name in --tcp or in the file of terminals
# resolves through the test's own hosts file (fleet_hosts); -t GROUP and
# --all-terminals run a command on every terminal of one tolva-sim process
# serving several, one terminal being unreachable, and say which failed.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
export XDG_CONFIG_HOME=$work/config
source "$(dirname "$0")/expect.sh"
config=$XDG_CONFIG_HOME/tolva
if windows; then
  config=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/tolva
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work" "$config"' EXIT
fi
check() {  # check WORDS GREP-ARGS...: a pattern the last output must (not) hold
  local words=$1
  shift
  grep -Eq "$@" || { echo "FAIL: $words"; sed 's/^/  /' "$work/out"; failures=$((failures + 1)); }
}

# One simulator, three terminals: two families and one with a key.
key=4242
exec 3< <(exec "$sim" --terminal "--tcp 127.0.0.1:0 --type 3" --terminal "--tcp 127.0.0.1:0 --type 8" \
  --terminal "--tcp 127.0.0.1:0 --type 3 --key $key" 2>"$work/sim-err")
sim_pid=$!
ports=()
for _ in 1 2 3; do
  read -r -t 10 ready <&3
  ports+=("${ready##*:}")
done
mkdir -p "$config"
cat >"$config/terminals.toml" <<TOML
[front]
tcp = "front.fleet.test:${ports[0]}"
groups = ["doors"]

[back]
tcp = "127.0.0.1:${ports[1]}"
groups = ["doors", "office"]

[gate]
tcp = "127.0.0.1:1"
groups = ["doors"]

[safe]
tcp = "localhost:${ports[2]}"
key = $key

[office]
tcp = "127.0.0.1:${ports[1]}"
TOML

# Host names: resolved by tolvactl, named beside the address; one that does
# not resolve says so; one that is no name is a usage error.
expect 0 "" '"host": "front.fleet.test"' "" -- info --tcp "front.fleet.test:${ports[0]}" --json
check "--tcp NAME: the resolved address" -q '"address": "127.0.0.1"' "$work/out"
expect 0 "" "^family: 3$" "" -- info -t safe
expect 1 "the host name 'nowhere.fleet.test' does not resolve to an IPv4 address" "" "" \
  -- info --tcp nowhere.fleet.test:5005
for word in "front_door" "-front" "300.1.1.1" "1.2.3"; do
  expect 2 "'$word' is not an IPv4 address such as 192.168.1.201, nor a host name" "" "" \
    -- info --tcp "$word"
done

# A group: each terminal's lines under its name, the unreachable one failed
# and named, exit status 1.
expect 1 "^tolvactl: failed on 1 of 3 terminals: gate$" "^front: family: 3$" "" -- info -t doors
check "-t doors: back's lines" -q "^back: family: 8$" "$work/out"
check "-t doors: gate's failure" -q "^gate: failed: could not open a TCP link to 127.0.0.1:1: the connection was refused" "$work/out"
check "-t doors: safe is in no such group" -vq "^safe: " "$work/out"
# --json: one object a line per terminal, the result or the failure in it.
expect 1 "failed on 1 of 3 terminals: gate" '^\{"terminal":"front","ok":true,"result":\{"time":"[0-9-]+ [0-9:]+","day_of_week":' "" -- time get -t doors --json
check "--json: back's result" -q '^\{"terminal":"back","ok":true,"result":\{"time":' "$work/out"
check "--json: gate's failure" -q '^\{"terminal":"gate","ok":false,"error":"could not open a TCP link' "$work/out"
[ "$(wc -l <"$work/out")" -eq 3 ] || { echo "FAIL: --json printed $(wc -l <"$work/out") lines for 3 terminals"; failures=$((failures + 1)); }
# Every terminal of the file, a few at a time, each with its own key.
expect 1 "failed on 1 of 5 terminals: gate" "^safe: door: " "" -- door get --all-terminals --jobs 2
for name in front back office; do check "--all-terminals: $name" -q "^$name: door: " "$work/out"; done
# One terminal by name is no fleet: its output as ever.
expect 0 "" "^serial_number: TLV" "" -- serial -t back

# Changes need --yes on a fleet; then every reachable terminal changes.
expect 2 "door set changes every terminal of the fleet: confirm with --yes$" "" "" -- door set 9 -t doors
expect 2 "clear glog changes every terminal of the fleet: confirm with --yes \(or look first with --dry-run\)" "" "" -- clear glog -t doors
expect 1 "failed on 1 of 3 terminals: gate" "^front: dry run: would erase" "" -- clear glog -t doors --dry-run
expect 1 "failed on 1 of 3 terminals: gate" "^back: door: 9$" "" -- door set 9 -t doors --yes
expect 0 "" "^door: 9$" "" -- door get -t front

# Files: one per terminal through {terminal}; a shared one, or standard
# input shared among terminals, are usage errors.
expect 2 "logs on a fleet .* writes one file per terminal: put \{terminal\} in the name" "" "" \
  -- logs general --csv --out "$work/all.csv" -t doors
expect 1 "failed on 1 of 3 terminals: gate" "" "" -- logs general --csv --out "$work/{terminal}.csv" -t doors
for name in front back; do
  check "logs --out {terminal}: $name's file" -q "^terminal,enroll,enroll_terminal" "$work/$name.csv"
done
[ ! -e "$work/gate.csv" ] || { echo "FAIL: a file for the unreachable terminal"; failures=$((failures + 1)); }
expect 2 "cannot share standard input among the terminals: give a file" "" "{}" -- bells set - -t doors --yes

# Commands that do not run on a fleet, and a name both a terminal and a group.
expect 2 "events does not run on a fleet .*: it listens on one channel" "" "" -- events --count 1 --all-terminals
expect 2 "glyph does not run on a fleet" "" "" -- glyph Ana --family 3 --png "$work/a.png" --all-terminals
expect 2 "'office' in .*terminals.toml names both a terminal \(\[office\]\) and a group \(back\): rename one of them" "" "" -- info -t office
expect 2 "--tcp excludes --all-terminals" "" "" -- info --all-terminals --tcp 127.0.0.1:1

if [ "$failures" -ne 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "all cases passed"
