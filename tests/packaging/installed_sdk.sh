#!/usr/bin/env bash
# The installed tree as a host's developer finds it: `cmake --install` into
# a prefix, which is then moved, holds the libraries under their versioned
# names (lib<name>.so.N.M.P, the SONAME lib<name>.so.N, lib<name>.so for the
# linker), and a C host (tests/packaging/host) builds against it once with
# pkg-config and once with find_package(Tolva), each build linking the
# SONAME and running against a simulated terminal on loopback with no
# library path set.
#   installed_sdk.sh BUILD TOLVA_SIM
set -uo pipefail
build=$1 sim=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$work/stage" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
mv "$work/stage" "$work/moved"
tree=$work/moved
libdir=$(cd "$tree" && ls -d lib*/libtolva64.so | xargs dirname)
version=$(sed -n 's/^Version: //p' "$tree/$libdir/pkgconfig/tolva.pc")
major=${version%%.*}

for library in tolva64 tvlink64 glyphlib64; do
  file=$tree/$libdir/lib$library.so
  [ "$(readlink "$file")" = "lib$library.so.$major" ] || fail "lib$library.so -> $(readlink "$file")"
  [ "$(readlink "$file.$major")" = "lib$library.so.$version" ] ||
    fail "lib$library.so.$major -> $(readlink "$file.$major")"
  soname=$(readelf -d "$file.$version" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$library.so.$major" ] || fail "lib$library.so.$version has SONAME $soname"
done

echo '{"identity": {"family": 3, "version": "0x312"}}' >"$work/state.json"
"$sim" --state "$work/state.json" --tcp 127.0.0.1:0 --lifetime 60 >"$work/ready" &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$work/ready" && break; sleep 0.05; done
address=$(awk '/^ready tcp/ { print $3 }' "$work/ready")
[ -n "$address" ] || { echo "FAIL: tolva-sim did not become ready"; exit 1; }

# run_host NAME PROGRAM: links the SONAME and talks to the terminal.
run_host() {
  local needed
  needed=$(readelf -d "$2" | sed -n 's/.*NEEDED.*\[\(libtolva64[^]]*\)\]/\1/p')
  [ "$needed" = "libtolva64.so.$major" ] || fail "$1 host needs $needed"
  env -u LD_LIBRARY_PATH "$2" "${address##*:}" >"$work/$1.out" 2>&1 ||
    fail "$1 host: $(cat "$work/$1.out")"
  grep -q '^version 0x312, serial number of [1-9]' "$work/$1.out" ||
    fail "$1 host printed: $(cat "$work/$1.out")"
}

export PKG_CONFIG_PATH=$tree/$libdir/pkgconfig
pkg-config --exists tolva || fail "pkg-config finds no tolva"
# shellcheck disable=SC2046
cc -std=c11 -o "$work/pkg-config-host" "$here/host/host.c" $(pkg-config --cflags --libs tolva) \
  -Wl,-rpath,"$(pkg-config --variable=libdir tolva)" >"$work/cc.log" 2>&1 ||
  fail "the pkg-config build: $(cat "$work/cc.log")"
[ -x "$work/pkg-config-host" ] && run_host pkg-config "$work/pkg-config-host"

unset PKG_CONFIG_PATH
if cmake -S "$here/host" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$tree" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake-host" >>"$work/cmake.log" 2>&1; then
  run_host find_package "$work/cmake-host/tolva_host"
else
  fail "the find_package build: $(cat "$work/cmake.log")"
fi

[ "$failures" -eq 0 ] && echo "all installed SDK cases passed"
exit $((failures > 0))
