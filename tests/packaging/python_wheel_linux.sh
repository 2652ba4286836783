#!/usr/bin/env bash
# The Linux wheel as a user installs it: built from the build's installed
# tree (scripts/build-wheel.py), installed into a fresh virtual environment
# without the system's packages, and run from outside the tree, with no
# library path or setting, against a simulated terminal on loopback. The
# host checks that every library it loaded is the wheel's own copy.
#   python_wheel_linux.sh PYTHON BUILD TOLVA_SIM
set -euo pipefail
python=$1 build=$2 sim=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT

"$python" "$source_dir/scripts/build-wheel.py" "$build" --out "$work/dist" >/dev/null
wheel=$(ls "$work"/dist/tolva-*-py3-none-linux_x86_64.whl)
"$python" -m venv "$work/venv"
"$work/venv/bin/python" -m pip install -q --no-index --no-deps "$wheel"
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
for library in libtolva64.so.0 libtvlink64.so.0 libglyphlib64.so.0; do
  runpath=$(readelf -d "$site/tolva/native/$library" | grep -E 'R(UN)?PATH' || true)
  [ "$runpath" != "${runpath#*"$build"}" ] && { echo "FAIL: $library run path names the build: $runpath"; exit 1; }
  case $runpath in *'[$ORIGIN]'*) ;; *) echo "FAIL: $library run path: $runpath"; exit 1 ;; esac
done

echo '{"identity": {"family": 3, "version": "0x312"}}' >"$work/state.json"
"$sim" --state "$work/state.json" --tcp 127.0.0.1:0 --lifetime 60 >"$work/ready" &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$work/ready" && break; sleep 0.05; done
address=$(awk '/^ready tcp/ { print $3 }' "$work/ready")
[ -n "$address" ] || { echo "FAIL: tolva-sim did not become ready"; exit 1; }

cd "$work"
env -u TOLVA_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH -u PYTHONHOME TVLINK_ALLOWED_NETWORKS=loopback \
  "$work/venv/bin/python" "$source_dir/tests/packaging/wheel_host.py" "${address%:*}" "${address##*:}"
