#!/usr/bin/env bash
# Holds the reference pages of docs/api against the export table: every
# exported name has its page, a second name of an entry point points at the
# page of the first, the index links every page, and every C block of a page
# (its synopsis and its examples) compiles against the public header.
#
#   check_api_pages.sh DEF API_DIR INCLUDE_DIR C_COMPILER
set -euo pipefail
def=$1 api=$2 include=$3 cc=$4
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

problem() { echo "$1"; fail=1; }

# "  _A @n" or "  _A=_B @n" (the second name of _B's entry point).
grep -E '^\s+(_|Tolva)[A-Za-z0-9_]+' "$def" | sed -E 's/^\s+//; s/ *@.*//' >"$tmp/names"
[ -s "$tmp/names" ] || problem "no exported names found in $def"

# The C blocks of a page, one file each: ```c up to the closing fence.
extract_c() {
  awk -v out="$tmp/$2" '
    /^```c[[:space:]]*$/ { n++; on = 1; file = out "_" n ".c"; print "#include <tolva.h>" > file; next }
    on && /^```/ { on = 0; close(file); next }
    on { print >> file }
  ' "$1"
}

while read -r entry; do
  name=${entry%%=*}
  page="$api/$name.md"
  if [ ! -f "$page" ]; then
    problem "$name: no page $page"
    continue
  fi
  grep -q "($name.md)" "$api/index.md" || problem "$name: not linked from index.md"
  if [ "$entry" != "$name" ]; then
    target=${entry#*=}
    grep -q "($target.md)" "$page" || problem "$name: does not point at $target.md"
    continue
  fi
  for section in '## Synopsis' '## Return value' '## Last error' '## Example'; do
    grep -q "^$section" "$page" || problem "$name: no section \"$section\""
  done
  grep -q '^```python' "$page" || problem "$name: no Python example"
  extract_c "$page" "$name"
  blocks=$(find "$tmp" -name "${name}_*.c" | wc -l)
  [ "$blocks" -ge 2 ] || problem "$name: wants a synopsis and a C example, has $blocks C blocks"
  grep -q "$name(" "$tmp/${name}_1.c" 2>/dev/null || problem "$name: the synopsis does not declare it"
  for block in "$tmp/${name}"_*.c; do
    [ -f "$block" ] || continue
    if ! "$cc" -std=c11 -Wall -Wextra -Werror -I"$include" -c "$block" -o "$block.o" \
      2>"$block.log"; then
      problem "$name: C block $(basename "$block") does not compile:"
      cat -n "$block"
      cat "$block.log"
    fi
  done
done <"$tmp/names"

[ "$fail" = 0 ] && echo "$(wc -l <"$tmp/names") exported names, every page present and compiling"
exit "$fail"
