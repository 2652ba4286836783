#!/usr/bin/env bash
# The manual page and the bash completion the build wrote from tolvactl's
# command definitions: every subcommand the help lists is in both, the
# completion offers the words a user types next, and the page renders
# without a troff warning.
set -uo pipefail
tolvactl=$1 man_page=$2 completion=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The subcommands the help of "tolvactl WORDS..." lists (help has none).
subcommands() {
  [ "${1:-}" = help ] && return
  "$tolvactl" help "$@" | awk 'tolower($0) ~ /^subcommands:/ { on = 1; next }
    on && /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }'
}

# What the completion offers for the words of a command line, the last one
# being completed. Its readers below read all of it (grep without -q): a grep
# that stops at the first match leaves printf writing into a closed pipe, and
# under pipefail that SIGPIPE fails the check when the machine is busy.
source "$completion"
offered() {
  COMP_WORDS=(tolvactl "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _tolvactl
  printf '%s\n' "${COMPREPLY[@]}"
}

paths=()
while read -r top; do
  paths+=("$top")
  while read -r sub; do paths+=("$top $sub"); done < <(subcommands "$top")
done < <(subcommands)
[ ${#paths[@]} -gt 20 ] || fail "the help lists only: ${paths[*]}"

for path in "${paths[@]}"; do
  grep -q "^\.SS \"tolvactl ${path//-/\\\\-}[\" ]" "$man_page" || fail "the manual page lacks: $path"
  read -ra words <<<"$path"
  parent=("${words[@]:0:${#words[@]}-1}")
  offered "${parent[@]}" "" | grep -x "${words[-1]}" >/dev/null ||
    fail "the completion offers no '${words[-1]}' after 'tolvactl ${parent[*]}'"
done

# Words a user types next: a subcommand's choices and flags, a flag's choices,
# files after a flag that takes a file, the target flags after a subcommand.
check() {
  local want=$1
  shift
  offered "$@" | grep -x -- "$want" >/dev/null || fail "the completion offers no '$want' after 'tolvactl $*'"
}
check general logs ""
check super logs s
check --out logs general --o
check --new logs general --n
check --tcp logs general --t
check enroll clear ""
check "$completion" logs general --out "$completion"
check bash completion ""
if offered l | grep -vx -e logs -e long -e lookup >/dev/null; then
  fail "the completion after 'tolvactl l' offers: $(offered l | tr '\n' ' ')"
fi
offered man | grep man-page >/dev/null && fail "the completion offers the hidden man-page"

warnings=$(groff -man -ww -z "$man_page" 2>&1)
[ -z "$warnings" ] || fail "troff warns: $warnings"
grep -q '^\.TH TOLVACTL 1 ' "$man_page" || fail "the manual page has no title line"

[ "$failures" -eq 0 ] && echo "all manual page and completion cases passed"
exit $((failures > 0))
