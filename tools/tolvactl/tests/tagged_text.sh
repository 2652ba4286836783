#!/usr/bin/env bash
# Tagged text through standard input, as scripts use it: a request built
# field by field, sent to a simulated terminal, and a field read from the
# response. The terminal's user names are those of its user store
# (glyph_name.json: user 5 "Ana" with a glyph record, user 6 "Zoe").
set -uo pipefail
tolvactl=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TOLVA_TERMINAL TOLVA_KEY
source "$(dirname "$0")/expect.sh"
state="$(dirname "$0")/glyph_name.json"

request=$'<REQUEST>GetUserName</REQUEST>\r\n'
expect 0 "" "^<EnrollNumber>6</EnrollNumber>"$'\r'"?$" "$request" -- xml add - EnrollNumber 6 --kind int
expect 0 "" "^<UserName>5A006F006500</UserName>" "$request<EnrollNumber>6</EnrollNumber>"$'\r\n' \
  -- xml send - --sim-args "--type 0 --state $state"
# Family 2 version 0x12 answers the name as its bytes and the glyph record
# kept for it as NameInfo; the library adds the name as text behind them.
expect 0 "" "^<NameInfo>0000416E61(00){7}7E9191917E00FF0808FF" \
  "$request<EnrollNumber>5</EnrollNumber>"$'\r\n' \
  -- xml send - --sim-args "--type 2 --version 0x12 --state $state"
expect 0 "" "^<UserName>41006E006100(00){14}</UserName>" \
  "$request<EnrollNumber>5</EnrollNumber>"$'\r\n' \
  -- xml send - --sim-args "--type 2 --version 0x12 --state $state"
expect 0 "" "^Ana$" $'<UserName>41006E0061000000</UserName>\r\n' -- xml get - UserName --kind unicode --length 8
# Binary fields print the bytes decoded, no more: the field's, or --length.
expect 0 "" "^0AFF$" $'<Data>0aff</Data>\r\n' -- xml get - Data --kind binary
expect 0 "" "^0A$" $'<Data>0aff</Data>\r\n' -- xml get - Data --kind binary --length 1
expect 1 "no valid Data" "" $'<Data>0AF</Data>\r\n' -- xml get - Data --kind binary
expect 0 "" "<ERROR>no user with enroll number 9</ERROR>" \
  "$request<EnrollNumber>9</EnrollNumber>"$'\r\n' -- xml send - --sim-args "--type 0 --state $state"
expect 0 "" '^  "a\.b": "1"$' $'<a.b>1</a.b>\r\n' -- xml get - a.b --json
expect 0 "" '^  "text": "<Count>7</Count>\\r\\n"$' "" -- xml add - Count 7 --kind int --json
# Half a UTF-16 pair has no UTF-8 form: it prints as U+FFFD, in JSON too.
replacement=$'\xef\xbf\xbd'
expect 0 "" "^${replacement}A$" $'<U>00D84100</U>\r\n' -- xml get - U --kind unicode --length 4
expect 0 "" "^  \"U\": \"${replacement}A\"$" $'<U>00D84100</U>\r\n' -- \
  xml get - U --kind unicode --length 4 --json

[ "$failures" -eq 0 ] && echo "all tagged text cases passed"
exit $((failures > 0))
