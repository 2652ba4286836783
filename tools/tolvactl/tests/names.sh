#!/usr/bin/env bash
# Names through the command line and back: text outside ASCII reaches the
# terminal as given (tolvactl.exe too, which takes its command line as
# UTF-16), and a name the terminal cannot hold as given is read back and
# warned of, the write still succeeding (as restore reports it).
set -uo pipefail
tolvactl=$1 sim=$2
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"

# start_terminal FLAGS...: a terminal of our own; its address in $terminal.
start_terminal() {
  exec {fd}< <(exec "$sim" --tcp 127.0.0.1:0 "$@" 2>>"$work/sim-err")
  pids+=($!)
  read -r -t 10 ready <&"$fd"
  terminal=${ready#ready tcp }
}

# Family 8 keeps names as UTF-16: every character comes back.
start_terminal --type 8
name="Zoë Ångström 日本"
expect 0 "" "^name: $name$" "" -- name set --user 1 "$name" --tcp "$terminal"
if grep -q "warning" "$work/err"; then
  echo "FAIL: a name the terminal keeps was warned of"
  failures=$((failures + 1))
fi
expect 0 "" "^name: $name$" "" -- name get --user 1 --tcp "$terminal"
expect 0 "" "^  \"name\": \"$name\"$" "" -- name get --user 1 --tcp "$terminal" --json

# Family 3 version 0x312 keeps 26 ANSI bytes: code page 1252 has no Ł or ź
# (Windows: the system's ANSI code page, 1252 under wine's default locale,
# whose conversion puts the nearest letter, L and z, where Linux puts '?'),
# and a longer name is cut. Each is stored, read back and warned of.
start_terminal --type 3 --version 0x312
expect 0 "" "" "" -- enroll set --user 2 --slot 10 --value 1 --tcp "$terminal"
cases=(
  "Zoë Łódź|Zoë [?L]ód[?z]"
  "Abcdefghijklmnopqrstuvwxyz0123|Abcdefghijklmnopqrstuvwxyz"
)
for case in "${cases[@]}"; do
  IFS='|' read -r given kept <<<"$case"
  export TOLVA_ANSI_CODEPAGE=1252
  expect 0 "^tolvactl: warning: the name was stored as '$kept', not '$given': this terminal keeps 26 ANSI bytes" \
    "^stored: $kept$" "" -- name set --user 2 "$given" --tcp "$terminal"
  expect 0 "" "^name: $kept$" "" -- name get --user 2 --tcp "$terminal"
done

[ "$failures" -eq 0 ] && echo "all name cases passed"
exit $((failures > 0))
