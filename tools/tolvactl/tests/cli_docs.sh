#!/usr/bin/env bash
# The manual page and the bash, zsh and fish completions the build wrote
# from tolvactl's command definitions: every subcommand the help lists is in
# all of them, each completion offers the words a user types next (the
# terminals of the file of terminals after -t, files after restore, a flag's
# choices), and the page renders without a troff warning. A shell that is
# not installed is left out, and named.
set -uo pipefail
tolvactl=$1 man_page=$2 completion=$3 zsh_completion=$4 fish_completion=$5
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A file of terminals of the test's own, found by `tolvactl terminal-names`
# on the PATH the scripts call it by.
mkdir -p "$work/config/tolva" "$work/bin"
printf '[front-door]\ntcp = "192.168.1.201"\n\n[office]\ntcp = "10.0.0.7"\n' \
  >"$work/config/tolva/terminals.toml"
export XDG_CONFIG_HOME=$work/config
ln -s "$(cd "$(dirname "$tolvactl")" && pwd)/$(basename "$tolvactl")" "$work/bin/tolvactl"
export PATH=$work/bin:$PATH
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
bash_offered() {
  COMP_WORDS=(tolvactl "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _tolvactl
  printf '%s\n' "${COMPREPLY[@]}"
}
# zsh: the words its script offers (files and terminals as zsh would add
# them); fish: what `complete -C` offers, without the descriptions.
zsh_offered() {
  zsh -fc 'compdef() { :; }
    source "$1"; shift; PREFIX=${@[-1]}; _tolvactl_words tolvactl "${@[1,-2]}"
    case $_tolvactl_want in
      terminals) reply=(${(f)"$(tolvactl terminal-names)"}) ;;
      files) reply+=(${PREFIX}*(N)) ;;
    esac
    print -l -- ${(M)reply:#${PREFIX}*}' zsh "$zsh_completion" "$@"
}
fish_offered() {
  fish -c 'source $argv[1]; complete -C $argv[2]' "$fish_completion" "tolvactl $*" |
    cut -f1 | sed 's:/$::'
}
shells=(bash)
for shell in zsh fish; do
  if command -v "$shell" >/dev/null; then shells+=("$shell"); else echo "not installed, left out: $shell"; fi
done
offered() {
  for shell in "${shells[@]}"; do "${shell}_offered" "$@" >"$work/offered.$shell"; done
  cat "$work/offered.bash"
}

offered_by_each() {
  local want=$1
  shift
  offered "$@" >/dev/null
  for shell in "${shells[@]}"; do
    grep -x -- "$want" "$work/offered.$shell" >/dev/null ||
      fail "the $shell completion offers no '$want' after 'tolvactl $*'"
  done
}
check() { offered_by_each "$@"; }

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
  offered_by_each "${words[-1]}" "${parent[@]}" ""
done

# Words a user types next: a subcommand's choices and flags, a flag's choices,
# files after a flag that takes a file, the target flags after a subcommand.
check general logs ""
check super logs s
check --out logs general --o
check --new logs general --n
check --tcp logs general --t
check enroll clear ""
check "$completion" logs general --out "$completion"
check bash completion ""
check zsh completion ""
check fish completion f
check front-door -t ""
check office --terminal o
check "$work/config" restore "$work/con"
check unicode xml get file --kind u
check "$work/config" bells set "$work/con"
if offered l | grep -vx -e logs -e long -e lookup >/dev/null; then
  fail "the completion after 'tolvactl l' offers: $(offered l | tr '\n' ' ')"
fi
offered man | grep man-page >/dev/null && fail "the completion offers the hidden man-page"

warnings=$(groff -man -ww -z "$man_page" 2>&1)
[ -z "$warnings" ] || fail "troff warns: $warnings"
grep -q '^\.TH TOLVACTL 1 ' "$man_page" || fail "the manual page has no title line"
# The examples the page shows are commands tolvactl takes: each parses
# (its --help stops it before any link).
grep -q '^\.SH EXAMPLES$' "$man_page" || fail "the manual page has no EXAMPLES"
while read -r example; do
  read -ra words <<<"$example"
  "$tolvactl" "${words[@]:1}" --help >/dev/null 2>&1 || fail "the example does not parse: $example"
done < <(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$man_page" | grep '^tolvactl ' | sed 's/\\-/-/g; s/ |$//')

[ "$failures" -eq 0 ] && echo "all manual page and completion cases passed"
exit $((failures > 0))
