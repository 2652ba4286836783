#!/usr/bin/env bash
# What `cmake --install` lays out works wherever it is moved: installs the
# build into a prefix, moves the prefix, and runs the moved programs with no
# library path set. Their run paths name no folder of the build, the manual
# page and the completion script are in place.
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
mv "$work/prefix" "$work/moved"
tree=$work/moved
libdir=$(cd "$tree" && ls -d lib* | head -1)

for file in bin/tolvactl bin/tolva-sim bin/tolva-relay bin/tolvad "$libdir"/libtolva64.so \
  "$libdir"/libtvlink64.so "$libdir"/libglyphlib64.so include/tolva.h include/tolva_com.h \
  include/tolva_errors.h include/tvlink.h include/glyphlib.h share/man/man1/tolvactl.1.gz \
  share/bash-completion/completions/tolvactl share/zsh/site-functions/_tolvactl \
  share/fish/vendor_completions.d/tolvactl.fish lib/systemd/system/tolvad.service \
  share/tolva/tolvad.toml; do
  [ -e "$tree/$file" ] || fail "not installed: $file"
done
for file in bin/tolvactl bin/tolva-sim bin/tolva-relay bin/tolvad "$libdir"/libtolva64.so; do
  runpath=$(readelf -d "$tree/$file" | grep -E 'R(UN)?PATH' || true)
  case $runpath in
    *"$build"* | *"$(cd "$build" && pwd -P)"*) fail "$file: run path names the build: $runpath" ;;
    *'$ORIGIN'*) ;;
    *) fail "$file: no run path relative to itself: $runpath" ;;
  esac
done

# The moved tolvactl finds its libraries and the tolva-sim beside it.
env -u LD_LIBRARY_PATH -u TOLVA_TERMINAL -u TOLVA_KEY "$tree/bin/tolvactl" info --json \
  >"$work/out" 2>"$work/err" || fail "moved tolvactl info: $(cat "$work/err")"
grep -q '"family": 3' "$work/out" || fail "moved tolvactl info printed: $(cat "$work/out")"
env -u LD_LIBRARY_PATH "$tree/bin/tolva-relay" --help >/dev/null 2>&1 || fail "moved tolva-relay --help"
# The moved tolvad finds its libraries, and takes its own sample configuration.
env -u LD_LIBRARY_PATH "$tree/bin/tolvad" --check-config "$tree/share/tolva/tolvad.toml" \
  >"$work/out" 2>&1 && fail "the sample names a file of terminals that is not here"
grep -q "no file of terminals /etc/tolva/terminals.toml" "$work/out" ||
  fail "moved tolvad --check-config printed: $(cat "$work/out")"

[ "$failures" -eq 0 ] && echo "all installed tree cases passed"
exit $((failures > 0))
