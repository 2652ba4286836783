#!/usr/bin/env bash
# Exit statuses and words a user or a script relies on: 0 success, 2 usage
# (with a "did you mean" for a mistyped subcommand), 1 a refusal with the
# range that is allowed; --version and help. Every error begins "tolvactl: ".
set -uo pipefail
tolvactl=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"

expect 0 "" "^tolvactl [0-9]+\.[0-9]+\.[0-9]+$" "" -- --version
expect 0 "" "^Usage: tolvactl \[OPTIONS\] SUBCOMMAND" "" -- help
expect 0 "" "^Usage: tolvactl bells set \[OPTIONS\] file" "" -- help bells set
expect 2 "help: no subcommand 'bell'" "" "" -- help bell
expect 2 "^tolvactl: unknown subcommand 'inof' for tolvactl; did you mean 'info'\?" "" "" -- inof
expect 2 "unknown subcommand 'sett' for tolvactl door; did you mean 'set'\?" "" "" -- door sett 1
expect 2 "unknown subcommand 'frobnicate' for tolvactl \(tolvactl help" "" "" -- frobnicate
expect 2 "^tolvactl: .*not in \{general,super\}" "" "" -- logs genral
expect 2 "holds the years 2000\.\.2099, not 1999" "" "" -- time set 1999-12-31 23:59:59 --sim
expect 2 "holds the years 2000\.\.2099, not 2150" "" "" -- time set 2150-01-01 00:00:00 --sim
expect 2 "2023-02-29 is no date" "" "" -- time set 2023-02-29 12:00:00 --sim
expect 2 "24:00:00 is no time of day" "" "" -- time set 2024-02-29 24:00:00 --sim
expect 0 "" "^time: 2099-12-31 23:59:5[89]" "" -- time set 2099-12-31 23:59:58 --sim
expect 1 "setting 1 refused: kind 1 takes 1\.\.10, not 0" "" "" -- settings set 1 0 --sim
expect 1 "setting 9 refused: kind 9 takes 3\.\.7, not 8" "" "" -- settings set 9 8 --sim
expect 0 "" "^setting\.9: 5$" "" -- settings set 9 5 --sim
# With --json a usage error also prints {"ok": false, "error"} on standard output.
expect 2 "kind takes a whole number 1\.\.13, not '14'" "^  \"error\": \"kind takes a whole number 1\.\.13, not '14'\"$" "" -- status 14 --json
expect 2 "did you mean 'info'" '^  "error": "unknown subcommand .inof. for tolvactl; did you mean' "" -- --json inof
expect 2 "log is required" '^  "ok": false,$' "" -- logs --json
expect 0 "" "^Usage: tolvactl info" "" -- info --help --json

# A word on the command line that the command cannot take is a usage error,
# found before anything is sent, with what the command takes.
expect 2 "expected on or off, not 'maybe'" "" "" -- user enable 1 0 maybe --sim
expect 2 "slot 10 holds a 32-bit value .*: give it with --value" "" "" -- enroll set --user 1 --slot 10 --file x --sim
# Stray padding inside the text is refused, not decoded into other bytes.
expect 2 "standard input is not base64 text" "" "TQ==TWFu" -- enroll set --user 1 --slot 0 --sim
expect 2 "give the company name, or --clear" "" "" -- company set "" --sim
expect 2 "'zz' is not hexadecimal" "" "" -- xml add - Data zz --kind binary
expect 2 "'ten' is not a number" "" "" -- xml add - Count ten --kind int
expect 2 "there is no Add for them" "" "" -- xml add - Names x --kind multi
expect 2 "--from wants a dotted IPv4 address, not 'here'" "" "" -- events --udp 9 --from here --count 1
# A bad number, in every command, names the flag or argument and its range
# in words, whether it is out of range or no number at all; the check comes
# before anything is sent (--tcp names a port nothing listens on).
numbers=(
  "--machine takes a whole number 1\.\.2147483647, not '0'|info --machine 0"
  "--machine takes a whole number 1\.\.2147483647, not 'one'|info --machine one"
  "--key takes a whole number 0\.\.4294967295, not '-1'|info --key -1"
  "--baud takes a whole number 50\.\.4000000, not '9600x'|info --serial 1 --baud 9600x"
  "privilege takes a whole number 0\.\.4, not '9'|user privilege 1 9"
  "enroll takes a whole number 1\.\.99999999, not '0'|user enable 0 1 on"
  "--privilege takes a whole number 0\.\.4, not '5'|enroll set --user 1 --slot 10 --value 1 --privilege 5"
  "--udp takes a whole number 1\.\.65535, not '0'|events --udp 0 --count 1"
  "state takes a whole number 0\.\.65535, not '70000'|door set 70000"
  "kind takes a whole number 1\.\.7, not '8'|long get 8"
  "value takes a whole number -2147483648\.\.4294967295, not '1e3'|settings set 1 1e3"
  "--height takes a whole number 1\.\.500, not '0'|display hi --height 0"
)
for case in "${numbers[@]}"; do
  IFS='|' read -r words flags <<<"$case"
  # shellcheck disable=SC2086 # the flags are words
  expect 2 "^tolvactl: $words$" "" "" -- $flags --tcp 127.0.0.1:1
done

# --csv and --json ask for two formats, in either order, before any link.
for flags in "logs general --csv --json" "users --json --csv" "--json logs super --csv"; do
  # shellcheck disable=SC2086 # the flags are words
  expect 2 "^tolvactl: --csv and --json ask for two formats" '"ok": false' "" -- $flags --tcp 127.0.0.1:1
done

# Every subcommand's help shows the flags tolvactl takes everywhere.
for path in "logs" "enroll set" "time set" "bells get"; do
  # shellcheck disable=SC2086 # the path is words
  expect 0 "" "^Global options \(before or after the subcommand\):" "" -- $path --help
  # shellcheck disable=SC2086
  expect 0 "" "^  --machine " "" -- help $path
done

# events listens on a channel: a flag that names a terminal would be
# ignored, and a simulated terminal's made-up events come only when asked.
events_refused=(
  "events cannot use --tcp|--tcp 127.0.0.1:5005"
  "events cannot use --serial-path|--serial-path /dev/ttyS0"
  "events cannot use --relay|--relay 127.0.0.1:5010 --device-id 1"
  "events cannot use -t/--terminal|-t front-door"
  "events cannot use --key|--key 5 --udp 9"
  "events cannot use --machine|--machine 2 --udp 9"
  "events needs a channel: --udp PORT or --serial N; or --sim|"
  "either on a channel .* or to a simulated terminal|--udp 9 --sim"
)
for case in "${events_refused[@]}"; do
  IFS='|' read -r words flags <<<"$case"
  # shellcheck disable=SC2086 # the flags are words
  expect 2 "$words" "" "" -- events --count 1 $flags
done

# Words that are not UTF-8 reach JSON output as U+FFFD, on a failure too
# (tolvactl.exe too: it takes its command line as UTF-16, where wine puts
# U+FFFD for the byte).
expect 2 "no terminal named" '^  "error": "no terminal named' "" -- -t $'\xff' info --json
replacement=$'\xef\xbf\xbd'
expect 0 "" "^  \"name\": \"$replacement\",?$" "" -- name set --user 1 $'\xff' --sim --json

[ "$failures" -eq 0 ] && echo "all usage cases passed"
exit $((failures > 0))
