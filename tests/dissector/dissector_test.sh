#!/usr/bin/env bash
# The dissector (tools/dissector/tolva.lua) under Debian's tshark, over
# captures that tolva-sim --pcap writes while tolvactl reads a log of more
# than one block segment, writes a user's credentials and opens a keyed
# link. Each case checks decoded fields against what the host sent or was
# sent, and a terminal registered on a relay with a secret. Loopback only.
#
#   dissector_test.sh TOLVACTL TOLVA_SIM TOLVA_RELAY DISSECTOR [TSHARK]
set -euo pipefail
tolvactl=$1 sim=$2 relay=$3 dissector=$4 tshark=${5:-tshark}
work=$(mktemp -d)
sim_pid= relay_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
# tshark keeps its profile under HOME; as root it warns on standard error,
# which the checks never read.
export HOME=$work TVLINK_ALLOWED_NETWORKS=loopback
if ! command -v "$tshark" >/dev/null; then
  echo "tshark not found: scripts/install-deps.sh installs it"
  exit 1
fi
failures=0 passed=0

# start_sim CAPTURE SIM-FLAGS...: sets $port from the ready line.
start_sim() {
  local capture=$1
  shift
  exec 3< <(exec "$sim" --pcap "$capture" --lifetime 60 "$@")
  sim_pid=$!
  local line
  read -r -t 20 line <&3
  port=${line##*:}
}
stop_sim() {
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
  exec 3<&-
}
# fields CAPTURE FILTER FIELD...: one line per packet, fields by commas.
fields() {
  local capture=$1 filter=$2
  shift 2
  local args=()
  for field in "$@"; do args+=(-e "$field"); done
  "$tshark" -X "lua_script:$dissector" -r "$capture" -Y "$filter" -T fields -E separator=, \
    -E occurrence=a "${args[@]}" 2>"$work/tshark.err"
}
# check NAME WANT GOT
check() {
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $1"
    echo "  want: $2"
    echo "  got:  $3"
    failures=$((failures + 1))
  fi
}

# A general log of 150,000 records (8 bytes each on this family: 1,200,000
# bytes), read whole: two block segments of the stream links' 1 MiB, each
# over many TCP segments.
start_sim logs.pcap --tcp 127.0.0.1:0 --state <(echo '{"general_log": {"generate": {"count": 150000, "seed": 3}}}')
"$tolvactl" --tcp "127.0.0.1:$port" logs general --csv --out records.csv 2>/dev/null
stop_sim
check "log: the records command by name with its parameters" "0x0107,1,150000" \
  "$(fields logs.pcap 'tolva.command.code == 0x107 && tolva.command.sub_code == 1' \
    tolva.command.code tolva.command.sub_code tolva.command.parameter)"
check "log: its reply, tied to the command" "1,150000,0x0107" \
  "$(fields logs.pcap 'tolva.reply.value == 150000 && tolva.answers == 0x107' \
    tolva.reply.word tolva.reply.value tolva.answers | head -1)"
check "log: the block's segments (total, offset, bytes, last flag)" \
  "1200000,0,1048576,0 1200000,1048576,151424,1" \
  "$(fields logs.pcap 'tolva.kind == 4' tolva.block.total tolva.block.offset tolva.block.count \
    tolva.flags.last | tr '\n' ' ' | sed 's/ $//')"
check "log: every clear packet's CRC-32C holds" "good" \
  "$(fields logs.pcap 'tolva' tolva.crc.status | tr ',' '\n' | sort -u | tr -d '\n')"

# An enrollment: a fingerprint template (a block) and a password (data) for
# user 42.
head -c 1416 /dev/urandom >template.bin
start_sim enroll.pcap --tcp 127.0.0.1:0
"$tolvactl" --tcp "127.0.0.1:$port" enroll set --user 42 --slot 3 --file template.bin >/dev/null
"$tolvactl" --tcp "127.0.0.1:$port" enroll set --user 42 --slot 10 --value 1234 >/dev/null
stop_sim
check "enroll: the writes, each with its user address taken apart" \
  "0x0102,42,3 0x0102,42,0" \
  "$(fields enroll.pcap 'tolva.command.code == 0x102' tolva.command.code \
    tolva.command.enroll_number tolva.command.backup_number | tr '\n' ' ' | sed 's/ $//')"
check "enroll: the template as one block segment" "1416,0,1416,1,0x0102" \
  "$(fields enroll.pcap 'tolva.kind == 4 && tolva.answers == 0x102' tolva.block.total \
    tolva.block.offset tolva.block.count tolva.flags.last tolva.answers)"
check "enroll: the segment's bytes are the template's" "$(od -An -v -tx1 template.bin | tr -d ' \n')" \
  "$(fields enroll.pcap 'tolva.kind == 4 && tolva.answers == 0x102' tolva.block.bytes)"
# tolvactl reads the credential back: the terminal's block belongs to the read.
check "enroll: the read-back block, tied to its read command" "1416,0x0101,1" \
  "$(fields enroll.pcap 'tolva.kind == 4 && tolva.answers == 0x101' tolva.block.total \
    tolva.answers tolva.flags.last)"
check "enroll: the password as four bytes of data after its command" "d2040000,0x0102" \
  "$(fields enroll.pcap 'tolva.kind == 3 && tolva.data.length == 4 && tolva.answers == 0x102' \
    tolva.data tolva.answers | tail -1)"

# A keyed link: the handshake decoded, every packet after the welcome sealed.
start_sim keyed.pcap --tcp 127.0.0.1:0 --key 7
TOLVA_KEY=7 "$tolvactl" --tcp "127.0.0.1:$port" info >/dev/null
stop_sim
check "keyed: the handshake, in order" \
  "hello challenge response welcome" \
  "$(fields keyed.pcap 'tolva.kind >= 0x10 && tolva.kind <= 0x14' tolva.kind |
    sed 's/0x10/hello/;s/0x11/challenge/;s/0x12/response/;s/0x13/welcome/;s/0x14/refused/' |
    tr '\n' ' ' | sed 's/ $//')"
# Byte fields print as hexadecimal, two digits a byte.
check "keyed: hello's version and the sizes of nonces, keys and proofs" "2,16,32,16,32,32,32" \
  "$(fields keyed.pcap 'tolva.kind == 0x10' tolva.hello.version tolva.hello.nonce \
    tolva.hello.public_key | awk -F, '{print $1 "," length($2)/2 "," length($3)/2}'),$(
    fields keyed.pcap 'tolva.kind == 0x11' tolva.challenge.nonce tolva.challenge.public_key |
      awk -F, '{print length($1)/2 "," length($2)/2}'),$(
    fields keyed.pcap 'tolva.kind == 0x12' tolva.response.proof | awk '{print length($0)/2}'),$(
    fields keyed.pcap 'tolva.kind == 0x13' tolva.welcome.proof | awk '{print length($0)/2}')"
check "keyed: the welcome says the link is keyed" "1" \
  "$(fields keyed.pcap 'tolva.kind == 0x13' tolva.welcome.keyed)"
after=$(fields keyed.pcap 'tolva.kind == 0x13' frame.number)
check "keyed: no packet after the welcome is clear" "" \
  "$(fields keyed.pcap "tolva && frame.number > $after && !tolva.flags.sealed" frame.number)"
check "keyed: no command is decoded from ciphertext" "" \
  "$(fields keyed.pcap 'tolva.command.code || tolva.reply.word' frame.number)"
check "keyed: a sealed command holds 8 bytes of ciphertext and a 16-byte tag" "24,8,16" \
  "$(fields keyed.pcap 'tolva.kind == 1 && tolva.flags.sealed' tolva.length \
    tolva.sealed.ciphertext tolva.sealed.tag | head -1 |
    awk -F, '{print $1 "," length($2)/2 "," length($3)/2}')"

# A terminal on a relay that asks for its secret: the control connection's
# register, challenge, proof and result, the announcement of a host and the
# terminal's accept on a connection of its own, which then carries the link.
echo "relay secret" >secret.txt
exec 4< <(exec "$relay" --port 0 --secret-file secret.txt 2>/dev/null)
relay_pid=$!
read -r -t 20 line <&4
relay_port=${line##*:}
start_sim relay.pcap --relay "127.0.0.1:$relay_port" --device-id 1a2b --relay-secret-file secret.txt
"$tolvactl" --relay "127.0.0.1:$relay_port" --device-id 1a2b info >/dev/null
stop_sim
kill "$relay_pid"
relay_pid=
check "relay: the registration, proven" "0x30,00001a2b 0x36,16 0x37,32 0x34,0" \
  "$(fields relay.pcap 'tolva.kind >= 0x30 && tolva.kind != 0x32 && tcp.stream == 0' tolva.kind \
    tolva.relay.device_id tolva.relay.nonce tolva.relay.proof tolva.relay.status |
    awk -F, '{printf "%s,%s ", $1, $2 != "" ? substr($2, 3) : $3 != "" ? length($3)/2 : $4 != "" ? length($4)/2 : $5}' |
    sed 's/ $//')"
incoming=$(fields relay.pcap 'tolva.kind == 0x32' tolva.relay.token)
check "relay: the terminal accepts with the token it was given" "0x00001a2b,$incoming" \
  "$(fields relay.pcap 'tolva.kind == 0x33' tolva.relay.device_id tolva.relay.token)"
check "relay: the accepted connection carries the host's hello" "0x33 0x10" \
  "$(fields relay.pcap 'tolva && tcp.stream == 1' tolva.kind | head -2 | tr '\n' ' ' | sed 's/ $//')"

if [ "$failures" -ne 0 ]; then
  [ -s "$work/tshark.err" ] && sed 's/^/  tshark: /' "$work/tshark.err"
  echo "$passed passed, $failures failed"
  exit 1
fi
echo "$passed passed, $failures failed"
