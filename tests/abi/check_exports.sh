#!/usr/bin/env bash
# Holds the public header, the Windows export table, the Linux export list
# and the exports of the built library against each other: every declared
# name is exported, nothing else is, and names that share an entry point
# share one address.
#
#   check_exports.sh HEADER DEF MAP LIBRARY (linux|windows) OBJDUMP
set -euo pipefail
header=$1 def=$2 map=$3 library=$4 platform=$5 objdump=${6:-objdump}
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Names the header declares: TOLVA_API <type> _Name( or TolvaName( for our
# extensions.
grep -E '^TOLVA_API ' "$header" | grep -oE '\b(_|Tolva)[A-Za-z0-9_]+\(' | head -n 1000 |
  tr -d '(' | sort -u >"$tmp/header"
# Names the .def lists, aliases included ("_A=_B @n" or "_A @n").
grep -E '^\s+(_|Tolva)[A-Za-z0-9_]+' "$def" | sed -E 's/^\s+//; s/[ =@].*//' | sort >"$tmp/def"
# Names the version script makes global, less the COM services.
sed -n '/global:/,/local:/p' "$map" | sed -n '/COM services/q;p' |
  grep -oE '^\s+(_|Tolva)[A-Za-z0-9_]+;' | tr -d ' ;' | sort >"$tmp/map"

compare() {
  if ! diff -u "$tmp/$1" "$tmp/$2" >"$tmp/diff"; then
    echo "$1 and $2 disagree:"; cat "$tmp/diff"; fail=1
  fi
}
compare header def
compare header map

if [ "$platform" = linux ]; then
  nm -D --defined-only "$library" | awk '{print $3" "$1}' | sort >"$tmp/symbols"
  # The COM services of tolva_com.h are exported too on Linux.
  grep -E '^TOLVA_COM_API' "$(dirname "$header")/tolva_com.h" | grep -oE '\b(Sys|Variant|SafeArray|Tolva)[A-Za-z]+\(' | tr -d '(' |
    sort -u >"$tmp/com"
  awk '{print $1}' "$tmp/symbols" | sort >"$tmp/exported"
  sort -u "$tmp/header" "$tmp/com" >"$tmp/expected"
  compare expected exported
  addresses() { awk -v n="$1" '$1==n {print $2}' "$tmp/symbols"; }
else
  "$objdump" -p "$library" |
    awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print}' |
    sed -E 's/^\s*\[\s*[0-9]+\]\s+//' | awk '{print $1}' | sort >"$tmp/exported"
  compare header exported
  # The name table gives each name an index into the export address table;
  # ld gives an alias a slot of its own, so two names share an entry point
  # when their slots hold the same address.
  "$objdump" -p "$library" >"$tmp/dump"
  addresses() {
    awk -v n="$1" '/Export Address Table -- Ordinal Base/ {eat=1; next} eat && NF==0 {eat=0}
      eat { line=$0; gsub(/[\[\]]/, " ", line); split(line, f, " "); rva[f[1]]=f[4] }
      /\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0}
      on { line=$0; gsub(/[\[\]]/, " ", line); split(line, f, " "); if (f[2]==n) print rva[f[1]] }' \
      "$tmp/dump"
  }
fi

# Aliases: "_A=_B" in the .def means _A and _B are one entry point.
{ grep -E '^\s+_[A-Za-z0-9_]+=_' "$def" || true; } | sed -E 's/^\s+//; s/ .*//' | while IFS== read -r alias target; do
  a=$(addresses "$alias"); t=$(addresses "$target")
  if [ -z "$a" ] || [ "$a" != "$t" ]; then
    echo "$alias and $target should share one entry point ($a vs $t)"; exit 1
  fi
done || fail=1

[ "$fail" = 0 ] && echo "exports agree: $(wc -l <"$tmp/header") names"
exit "$fail"
