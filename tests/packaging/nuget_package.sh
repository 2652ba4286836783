#!/usr/bin/env bash
# The NuGet package as a .NET developer gets it: built by
# scripts/build-nuget.py from the Windows build and the Linux build, opened
# as the zip it is, its layout and manifest checked, a host compiled with
# mcs against the package's Tolva.dll alone and run under Mono against a
# simulated terminal on loopback, the native libraries found in the
# package's runtimes/linux-x64/native folder.
#   nuget_package.sh WINDOWS_BUILD LINUX_BUILD TOLVA_SIM
set -uo pipefail
windows_build=$1 linux_build=$2 sim=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

python3 "$source_dir/scripts/build-nuget.py" "$windows_build" "$linux_build" --out "$work/out" \
  >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
package=$(ls "$work"/out/Tolva.*.nupkg)
version=$(basename "$package" .nupkg)
version=${version#Tolva.}
pkg=$work/pkg
python3 -m zipfile -e "$package" "$pkg"

for file in Tolva.nuspec LICENSE.txt '[Content_Types].xml' _rels/.rels lib/net45/Tolva.dll \
  lib/net45/Tolva.dll.config runtimes/win-x64/native/TOLVA64.dll runtimes/win-x64/native/TVLINK64.dll \
  runtimes/win-x64/native/GLYPHLIB64.dll runtimes/linux-x64/native/libtolva64.so.0 \
  runtimes/linux-x64/native/libtvlink64.so.0 runtimes/linux-x64/native/libglyphlib64.so.0; do
  [ -f "$pkg/$file" ] || fail "not in the package: $file"
done
python3 - "$pkg" "$version" <<'PY' || fail "the manifest"
import os, sys, xml.etree.ElementTree as tree
pkg, version = sys.argv[1:]
ns = {"n": "http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd"}
metadata = tree.parse(os.path.join(pkg, "Tolva.nuspec")).getroot().find("n:metadata", ns)
assert metadata.find("n:id", ns).text == "Tolva"
assert metadata.find("n:version", ns).text == version
assert metadata.find("n:license", ns).text == "LICENSE.txt"
types = tree.parse(os.path.join(pkg, "[Content_Types].xml")).getroot()
declared = {element.get("Extension") for element in types}
for folder, _, names in os.walk(pkg):
    for name in names:
        if "." in name and not name.startswith("[Content_Types]"):
            assert name.rsplit(".", 1)[1] in declared, name
PY
file "$pkg/runtimes/win-x64/native/TOLVA64.dll" | grep -q 'PE32+ executable (DLL).*x86-64' ||
  fail "TOLVA64.dll: $(file -b "$pkg/runtimes/win-x64/native/TOLVA64.dll")"
file "$pkg/runtimes/linux-x64/native/libtolva64.so.0" | grep -q 'ELF 64-bit LSB shared object, x86-64' ||
  fail "libtolva64.so.0: $(file -b "$pkg/runtimes/linux-x64/native/libtolva64.so.0")"

mkdir "$work/app"
mcs -nologo -warnaserror -r:"$pkg/lib/net45/Tolva.dll" -r:System.Core.dll -out:"$work/app/NugetHost.exe" \
  "$source_dir/tests/packaging/NugetHost.cs" >"$work/mcs.log" 2>&1 ||
  { fail "compiling against the package: $(cat "$work/mcs.log")"; exit 1; }

echo '{"identity": {"family": 3, "version": "0x312"}}' >"$work/state.json"
"$sim" --state "$work/state.json" --tcp 127.0.0.1:0 --lifetime 60 >"$work/ready" &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$work/ready" && break; sleep 0.05; done
address=$(awk '/^ready tcp/ { print $3 }' "$work/ready")
[ -n "$address" ] || { echo "FAIL: tolva-sim did not become ready"; exit 1; }

# Tolva.dll (and its map beside it) from the package's lib folder, the
# libraries from its runtimes folder; nothing from the build.
native=$pkg/runtimes/linux-x64/native
(cd "$work/app" && env MONO_PATH="$pkg/lib/net45" LD_LIBRARY_PATH="$native" \
  mono NugetHost.exe "${address%:*}" "${address##*:}" "$native") >"$work/host.out" 2>&1 ||
  fail "the host: $(cat "$work/host.out")"
grep -q '^nuget host: ' "$work/host.out" && cat "$work/host.out"

[ "$failures" -eq 0 ] && echo "all NuGet package cases passed"
exit $((failures > 0))
