#!/usr/bin/env bash
# Runs a command in a mount namespace of its own whose /etc/hosts is the
# given file and whose resolver consults nothing else, so that a lookup test
# resolves names for real without asking any name server.
#
#   with_test_hosts.sh HOSTS COMMAND...
# Exits 77 (skipped) where no such namespace can be made (not root).
set -euo pipefail
hosts=$1
shift
if ! unshare --mount true 2>/dev/null; then
  echo "with_test_hosts: no private mount namespace here (needs root); skipped"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$hosts" "$dir/hosts"
echo "hosts: files" >"$dir/nsswitch.conf"
echo "nameserver 127.0.0.1" >"$dir/resolv.conf"
export TOLVA_TEST_HOSTS=1
unshare --mount bash -c '
  set -e
  mount --bind "$0/hosts" /etc/hosts
  mount --bind "$0/nsswitch.conf" /etc/nsswitch.conf
  mount --bind "$0/resolv.conf" "$(readlink -f /etc/resolv.conf)"
  exec "$@"' "$dir" "$@"
