#!/usr/bin/env bash
# with_postgres.sh COMMAND...: runs the command beside a PostgreSQL 15
# cluster of its own, made for it in a temporary folder and removed after:
# no TCP listener, a unix socket in that folder only. The command finds the
# database in TOLVA_TEST_POSTGRES (a libpq URI) and can stop and start the
# server with "$TOLVA_TEST_POSTGRES_CTL stop|start". PostgreSQL refuses to
# run as root: then the cluster runs as the postgres user (or nobody).
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL's server is not installed (scripts/install-deps.sh)"; exit 1; }
folder=$(mktemp -d /tmp/tolva-postgres.XXXXXX)
owner=()
if [ "$(id -u)" -eq 0 ]; then
  user=postgres
  id "$user" >/dev/null 2>&1 || user=nobody
  chown "$user" "$folder"
  owner=(runuser -u "$user" --)
fi
ctl=$folder/ctl
cat >"$ctl" <<CTL
#!/usr/bin/env bash
# stop | start: the test cluster's server.
set -e
cd /  # a folder the server's user may enter
case "\$1" in
  stop) ${owner[*]} "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null ;;
  start) ${owner[*]} "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \\
           -o "-c listen_addresses='' -k $folder" start >/dev/null ;;
esac
CTL
chmod 755 "$ctl"
cleanup() {
  "$ctl" stop 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
# From /, a folder the server's user may enter (a checkout under /root is not).
(cd / && "${owner[@]}" "$bin/initdb" -D "$folder/data" -U tolva -A trust --no-sync) \
  >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log"; exit 1; }
"$ctl" start || { cat "$folder/server.log"; exit 1; }
"$bin/createdb" -h "$folder" -U tolva tolva
export TOLVA_TEST_POSTGRES="postgresql:///tolva?host=$folder&user=tolva"
export TOLVA_TEST_POSTGRES_CTL=$ctl
status=0
"$@" || status=$?
exit "$status"
