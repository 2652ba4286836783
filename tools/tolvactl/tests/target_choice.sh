#!/usr/bin/env bash
# Which terminal tolvactl acts on: a wrong or empty target is a usage error,
# the simulated terminal it falls back on is announced and refused for
# changes, and terminals come by name from the file of terminals with the key
# from there or from TOLVA_KEY, never shown.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
export XDG_CONFIG_HOME=$work/config
source "$(dirname "$0")/expect.sh"
# The file of terminals: under XDG_CONFIG_HOME, or for tolvactl.exe in the
# wine prefix's %APPDATA% (wine sets that itself), removed at the end.
config=$XDG_CONFIG_HOME/tolva
no_port_device=/dev/ttyS98 no_port_words="there is no such device"
if windows; then
  config=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/tolva
  no_port_device='\\\\\.\\COM99' no_port_words="there is no such port"
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work" "$config"' EXIT
fi

# Targets that are empty or no address, and the implicit simulated terminal.
expect 2 "--tcp.*empty address" "" "" -- door set 0 --tcp ""
expect 2 "--serial" "" "" -- info --serial -1
expect 2 "not an IPv4 address" "" "" -- info --tcp 300.1.1.1
expect 2 "IPv6" "" "" -- info --tcp "[::1]:15005"
expect 2 "no port 1..65535" "" "" -- info --tcp 127.0.0.1:http
expect 2 "no device id" "" "" -- info --relay 127.0.0.1:5010 --device-id 0xfg
expect 2 "changes the terminal: name one with --tcp.*--sim" "" "" -- door set 0
expect 2 "changes the terminal" "" "y
" -- clear all
expect 0 "^tolvactl: using a simulated family-3 terminal; name one with" "" "" -- door get
expect 0 "" "^door: 7$" "" -- door set 7 --sim
if grep -q "using a simulated" "$work/err"; then
  echo "FAIL: --sim announced the simulated terminal as a fallback"
  failures=$((failures + 1))
fi
# events never falls back on a simulated terminal: its made-up events come only with --sim.
expect 2 "events needs a channel: --udp PORT or --serial N; or --sim" "" "" -- events --count 1
expect 0 "" "^received 1, delivered 1" "" -- events --count 1 --sim
expect 2 "" "" "" -- door get --no-such-flag
TOLVA_KEY=abc expect 2 "TOLVA_KEY holds no key" "" "" -- info --tcp 127.0.0.1:1

# A terminal of our own with a key, to reach by name.
key=918273
exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --key "$key" --type 8 2>"$work/sim-err")
sim_pid=$!
read -r -t 10 ready <&3
port=${ready##*:}
mkdir -p "$config"
cat >"$config/terminals.toml" <<TOML
[front-door]
tcp = "127.0.0.1:$port"

[keyed]
tcp = "127.0.0.1:$port"
key = $key
TOML
TOLVA_KEY=$key expect 0 "" "" "" -- -t front-door info --json
grep -q '"name": "front-door"' "$work/out" || { echo "FAIL: -t front-door: no name"; failures=$((failures + 1)); }
grep -q '"family": 8' "$work/out" || { echo "FAIL: -t front-door: not the family-8 terminal"; failures=$((failures + 1)); }
TOLVA_TERMINAL=front-door TOLVA_KEY=$key expect 0 "" "" "" -- door set 3
expect 0 "" "" "" -- info --terminal keyed
if grep -q "$key" "$work/out" "$work/err"; then
  echo "FAIL: the key was printed"
  failures=$((failures + 1))
fi
# A link flag wins over TOLVA_TERMINAL; a key on the command line over the file's.
TOLVA_TERMINAL=keyed expect 1 "127.0.0.1:1: the connection was refused" "" "" -- info --tcp 127.0.0.1:1
expect 1 "took the connection but refused the link: a wrong key" "" "" -- info -t keyed --key 1
# A terminal without a key, to a host with one: the words say the terminal has none.
exec 7< <(exec "$sim" --tcp 127.0.0.1:0 --type 3 2>"$work/keyless-err")
keyless_pid=$!
read -r -t 10 ready <&7
expect 1 "took the connection but opened the link without a key, which a host with a key refuses: the terminal has none" \
  "" "" -- info --tcp "${ready#ready tcp }" --key 5
TVLINK_ALLOW_KEYLESS=1 expect 0 "" "^identified: true$" "" -- info --tcp "${ready#ready tcp }" --key 5
kill "$keyless_pid" 2>/dev/null
# A port that takes connections and never speaks: the link's opening times out.
exec 6< <(exec python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
s.settimeout(20)
print(s.getsockname()[1], flush=True)
held = [s.accept()[0] for _ in range(2)]
s.accept()')
mute_tcp_pid=$!
read -r -t 10 mute_port <&6
TVLINK_OPEN_TIMEOUT_MS=300 expect 1 "127\.0\.0\.1:$mute_port took the connection but sent no answer to the link's opening" \
  "" "" -- info --tcp "127.0.0.1:$mute_port"
kill "$mute_tcp_pid" 2>/dev/null
expect 2 "no terminal named 'back-door' in .*terminals.toml \(it names front-door, keyed\)" "" "" -- -t back-door info
expect 2 "excludes" "" "" -- -t keyed --tcp 127.0.0.1 info
printf '[broken]\ntcp = 127.0.0.1\n' >"$config/terminals.toml"
expect 2 "terminals.toml:2" "" "" -- -t broken info
printf '[typo]\ntpc = "127.0.0.1"\n' >"$config/terminals.toml"
expect 2 "terminals.toml:2: terminal 'typo' has an unknown field 'tpc'" "" "" -- -t typo info
rm "$config/terminals.toml"
expect 2 "no file of terminals" "" "" -- -t front-door info

# A serial terminal by its device path: a simulated one on a pseudo-terminal.
exec 4< <(exec "$sim" --pty --key "$key" --type 8 2>"$work/pty-err")
pty_pid=$!
read -r -t 10 ready <&4
pty=${ready#ready pty }
TOLVA_KEY=$key expect 0 "" "^link\.path: $pty$" "" -- info --serial-path "$pty" --baud 9600
expect 1 "could not connect over serial port 1 \($pty\): a terminal answered but refused the link: a wrong key" "" "" -- info --serial-path "$pty" --key 1
expect 1 "could not connect over serial port 99 \($no_port_device\): the port does not open: $no_port_words" "" "" -- info --serial 99
# A terminal that makes the link and then says nothing: identification fails.
exec 5< <(exec "$sim" --pty --type 8 --silent-after 0 2>"$work/mute-err")
mute_pid=$!
read -r -t 10 ready <&5
expect 1 "\(${ready#ready pty }\): the link is up, but the terminal did not identify itself" "" "" -- info --serial-path "${ready#ready pty }"
kill "$mute_pid" 2>/dev/null
# A host with a key refuses a terminal that opens the link without one.
exec 5< <(exec "$sim" --pty --type 8 2>"$work/keyless-pty-err")
keyless_pty_pid=$!
read -r -t 10 ready <&5
expect 1 "\(${ready#ready pty }\): a terminal answered but opened the link without a key, which a host with a key refuses: the terminal has none \(give --key 0" \
  "" "" -- info --serial-path "${ready#ready pty }" --key 5
kill "$keyless_pty_pid" 2>/dev/null
expect 2 "--baud goes with a serial terminal" "" "" -- info --baud 9600 --sim
kill "$pty_pid" 2>/dev/null

[ "$failures" -eq 0 ] && echo "all target cases passed"
exit $((failures > 0))
