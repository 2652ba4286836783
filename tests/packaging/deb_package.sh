#!/usr/bin/env bash
# The Debian package CPack makes of the installed tree: the copyright file
# in Debian's machine-readable form around the text of LICENSE, the manual
# page compressed as Debian has it (gzip -9n: best compression, no name, no
# time), and the libraries under their versioned names.
#   deb_package.sh BUILD
set -uo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tolva_*.deb)
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -c "$deb" >"$work/contents"
version=$(dpkg-deb -f "$deb" Version)
major=${version%%.*}

copyright=$work/root/usr/share/doc/tolva/copyright
if [ -f "$copyright" ]; then
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright: first line $(head -1 "$copyright")"
  grep -qx 'Files: \*' "$copyright" || fail "copyright: no Files: * paragraph"
  # The license paragraph's text, unindented, is LICENSE.
  sed -n '/^License: Tolva$/,$p' "$copyright" | tail -n +2 | sed -n '/^ /p' |
    sed 's/^ //; s/^\.$//' >"$work/license"
  [ "$(sed -n '/^License: Tolva$/p' "$copyright" | wc -l)" -eq 2 ] || fail "copyright: license paragraphs"
  diff "$work/license" "$source_dir/LICENSE" >"$work/license.diff" ||
    fail "copyright: the license text differs from LICENSE: $(cat "$work/license.diff")"
else
  fail "no /usr/share/doc/tolva/copyright"
fi

man=$work/root/usr/share/man/man1/tolvactl.1.gz
if [ -f "$man" ]; then
  # The header: flags without a name (bit 3), a zero time, maximum compression.
  read -r -a header < <(od -An -tu1 -N9 "$man")
  [ "${header[3]}" -eq 0 ] || fail "tolvactl.1.gz: header flags ${header[3]} (a name kept?)"
  [ "${header[4]}${header[5]}${header[6]}${header[7]}" = 0000 ] || fail "tolvactl.1.gz: a time kept"
  [ "${header[8]}" -eq 2 ] || fail "tolvactl.1.gz: not compressed with -9"
  gzip -dc "$man" | grep -q '^\.TH TOLVACTL 1' || fail "tolvactl.1.gz is not the manual page"
else
  fail "no /usr/share/man/man1/tolvactl.1.gz"
fi
grep -q 'man1/tolvactl\.1$' "$work/contents" && fail "an uncompressed manual page too"

for library in tolva64 tvlink64 glyphlib64; do
  for name in "lib$library.so.$version" "lib$library.so.$major -> lib$library.so.$version" \
    "lib$library.so -> lib$library.so.$major"; do
    grep -q "/usr/lib/$name\$" "$work/contents" || fail "not in the package: /usr/lib/$name"
  done
done
grep -q '/usr/lib/pkgconfig/tolva.pc$' "$work/contents" || fail "no pkg-config file"
grep -q '/usr/lib/cmake/Tolva/TolvaConfig.cmake$' "$work/contents" || fail "no CMake package"

[ "$failures" -eq 0 ] && echo "all Debian package cases passed"
exit $((failures > 0))
