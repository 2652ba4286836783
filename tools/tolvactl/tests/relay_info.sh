#!/usr/bin/env bash
# tolvactl info through a relay: tolva-relay, a simulated terminal registered
# on it, and tolvactl reaching that terminal by its device id. Each program
# is waited for by its ready line.
set -euo pipefail
tolvactl=$1 sim=$2 relay=$3
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

exec 3< <(exec "$relay" --address 127.0.0.1 --port 0)
pids+=($!)
read -r -t 10 line <&3
port=${line##*:}

exec 4< <(exec "$sim" --relay "127.0.0.1:$port" --device-id 5eed --type 9 --version 4 --key 8)
pids+=($!)
read -r -t 10 ready <&4
[[ $ready == "ready relay 127.0.0.1:$port device 5eed" ]]

"$tolvactl" info --relay "127.0.0.1:$port" --device-id 5EED --key 8 --json
# A device id no terminal registered under is refused with the reason.
if "$tolvactl" info --relay "127.0.0.1:$port" --device-id 5eef 2>&1; then exit 1; fi
