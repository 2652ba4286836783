#!/usr/bin/env bash
# What `enroll get` prints, `enroll set --from` writes: a credential goes
# through a pipe to another user, as lines or as JSON, with the template's
# bytes or the value unchanged and the privilege carried over unless
# --privilege says otherwise. Text it cannot write is a usage error (exit
# status 2) found before anything is sent.
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"

exec 3< <(exec "$sim" --tcp 127.0.0.1:0 --type 3 --version 0x312 2>"$work/sim-err")
sim_pid=$!
read -r -t 10 ready <&3
terminal=(--tcp "${ready#ready tcp }")

# User 1 gets a template of known bytes, a card and manager's privilege.
head -c 1416 /dev/urandom >"$work/template.bin"
expect 0 "" "^bytes: 1416$" "" -- enroll set --user 1 --slot 0 --privilege 4 --file "$work/template.bin" "${terminal[@]}"
expect 0 "" "^value: 424242$" "" -- enroll set --user 1 --slot 11 --value 424242 "${terminal[@]}"
expect 0 "" "" "" -- enroll get --user 1 --slot 0 "${terminal[@]}"
template_data=$(grep '^data: ' "$work/out")

# Each case: the flags of get, the user and flags of set, the slot read back
# and what it shows (the template: user 1's data line, compared as it is).
copies=(
  "--slot 0||41||0|template"
  "--slot 0|--json|42||0|template"
  "--slot 0 --file $work/copy.bin||43||0|template"
  "--slot 11||44||11|^value: 424242$"
  "--slot 11|--json|45||11|^privilege: 4$"
  "--slot 11||46|--privilege 1|11|^privilege: 1$"
)
for case in "${copies[@]}"; do
  IFS='|' read -r get_flags format user set_flags slot want <<<"$case"
  # shellcheck disable=SC2086 # the flags are words
  expect 0 "" "" "" -- enroll get --user 1 $get_flags $format "${terminal[@]}"
  printed=$(cat "$work/out")
  # shellcheck disable=SC2086
  expect 0 "" "" "$printed" -- enroll set --from - --user "$user" $set_flags "${terminal[@]}"
  if [ "$want" = template ]; then
    expect 0 "" "" "" -- enroll get --user "$user" --slot "$slot" "${terminal[@]}"
    grep -qxF -- "$template_data" "$work/out" || {
      echo "FAIL: user $user's template is not user 1's after: enroll get $get_flags $format"
      failures=$((failures + 1))
    }
  else
    expect 0 "" "$want" "" -- enroll get --user "$user" --slot "$slot" "${terminal[@]}"
  fi
done
# The user and slot come from the text when no flag names them.
printf 'enroll_number: 47\nbackup_number: 11\nprivilege: 2\nvalue: 7\n' >"$work/card.txt"
expect 0 "" "^enroll_number: 47$" "" -- enroll set --from "$work/card.txt" "${terminal[@]}"
expect 0 "" "^value: 7$" "" -- enroll get --user 47 --slot 11 "${terminal[@]}"

# Text that cannot be written: refused before the link opens (port 1 on
# loopback would refuse it with status 1).
refused=(
  "line 2: 'colour' is no field enroll get prints|enroll_number: 5\ncolour: red\n"
  "line 1: no 'name: value'|enroll_number 5\n"
  "line 3: privilege takes a whole number 0\.\.4, not '7'|enroll_number: 5\nbackup_number: 11\nprivilege: 7\nvalue: 1\n"
  "slot 11 holds a 32-bit value .*: standard input has no value|enroll_number: 5\nbackup_number: 11\n"
  "standard input has no data: the slot takes 1416 bytes|enroll_number: 5\nbackup_number: 0\n"
  "the slot takes 1416 bytes, standard input holds 3|enroll_number: 5\nbackup_number: 0\ndata: TWFu\n"
  "enroll set needs --user \(or --from\)|backup_number: 11\nvalue: 1\n"
  "standard input is empty: nothing to write|"
  "standard input is not JSON as enroll get --json prints it|{\"enroll_number\": \n"
)
for case in "${refused[@]}"; do
  IFS='|' read -r words text <<<"$case"
  expect 2 "$words" "" "$(printf "$text")" -- enroll set --from - --tcp 127.0.0.1:1
done
expect 2 "--value excludes --from" "" "" -- enroll set --from - --value 1 --user 5 --slot 11 --tcp 127.0.0.1:1

[ "$failures" -eq 0 ] && echo "all credential pipe cases passed"
exit $((failures > 0))
