#!/usr/bin/env bash
# stop-postgres.sh DIR: stops the cluster that start-postgres.sh DIR started.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage: stop-postgres.sh DIR" >&2; exit 2; }
pg_dir="$1/postgres"
data="$pg_dir/data"
[ -f "$data/postmaster.pid" ] || exit 0

pg_bin=""
for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$d/pg_ctl" ]; then pg_bin=$d; break; fi
done
[ -n "$pg_bin" ] || { echo "stop-postgres: pg_ctl not found" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
  as_server() { (cd "$pg_dir" && runuser -u postgres -- "$@"); }
else
  as_server() { (cd "$pg_dir" && "$@"); }
fi

as_server "$pg_bin/pg_ctl" -D "$data" -m fast -w -t 30 stop >/dev/null \
  || as_server "$pg_bin/pg_ctl" -D "$data" -m immediate -w -t 30 stop >/dev/null \
  || { echo "stop-postgres: could not stop the server in $data" >&2; exit 1; }
