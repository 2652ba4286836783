#!/usr/bin/env bash
# The numbers a credential write carries are checked against what the slot
# holds before anything is sent: a value slot keeps four bytes, read back as
# the exports' int32_t, so a number outside that range would be stored cut
# (99999999999 as 1215752191, 4294967295 reading back as -1). The edges of
# the range go to a terminal and read back unchanged.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"

# Refused, with the value given and the range: status, words, the flags
# and the user (3 when none is given).
refused=(
  "2|--value 99999999999 is outside what slot 10 holds: -2147483648\.\.2147483647|--slot 10 --value 99999999999"
  "2|--value 4294967295 is outside what slot 11 holds: -2147483648\.\.2147483647|--slot 11 --value 4294967295"
  "2|--value -2147483649 is outside what slot 14 holds|--slot 14 --value -2147483649"
  "2|--value 123456789012345678901234 is outside what slot 15 holds|--slot 15 --value 123456789012345678901234"
  "2|--value takes a whole number, not '12ab'|--slot 16 --value 12ab"
  "2|slot 10 holds a 32-bit value -2147483648\.\.2147483647: give it with --value|--slot 10"
  "2|slot 30 holds a 32-bit value .*: give it with --value|--slot 30"
  "2|slot 0 holds a 1416-byte template, not a --value|--slot 0 --value 5"
  "2|--slot: backup number 18 names no slot: 0\.\.17, or 20\.\.37 for 0\.\.17|--slot 18 --value 5"
  "2|--user takes a whole number 1\.\.99999999, not '4294967297'|--slot 10 --value 5|4294967297"
)
for case in "${refused[@]}"; do
  IFS='|' read -r status words flags user <<<"$case"
  # shellcheck disable=SC2086 # the flags are words
  expect "$status" "$words" "" "" -- enroll set --user "${user:-3}" $flags --sim
done
expect 2 "--user takes a whole number 1\.\.99999999, not '0'" "" "" -- enroll get --user 0 --slot 10
expect 2 "--slot: backup number 20 names no slot: 0\.\.17$" "" "" -- enroll get --user 1 --slot 20

# The edges of the range, written and read back from one terminal.
exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --type 3 --version 0x312 2>"$work/sim-err")
sim_pid=$!
read -r -t 10 ready <&3
terminal=${ready#ready tcp }
for value in -2147483648 2147483647 0 -1; do
  expect 0 "" "^value: $value$" "" -- enroll set --user 40 --slot 11 --value "$value" --tcp "$terminal"
  expect 0 "" "^value: $value$" "" -- enroll get --user 40 --slot 11 --tcp "$terminal"
done

[ "$failures" -eq 0 ] && echo "all enroll value cases passed"
exit $((failures > 0))
