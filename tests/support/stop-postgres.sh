#!/usr/bin/env bash
# stop-postgres.sh DIR: stops the cluster that start-postgres.sh DIR started.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage: stop-postgres.sh DIR" >&2; exit 2; }
pg_dir="$1/postgres"
data="$pg_dir/data"
[ -f "$data/postmaster.pid" ] || exit 0

# shellcheck source=postgres-server.sh
. "$(dirname "$0")/postgres-server.sh"
[ -n "$pg_bin" ] || { echo "stop-postgres: pg_ctl not found" >&2; exit 1; }

as_server "$pg_bin/pg_ctl" -D "$data" -m fast -w -t 30 stop >/dev/null \
  || as_server "$pg_bin/pg_ctl" -D "$data" -m immediate -w -t 30 stop >/dev/null \
  || { echo "stop-postgres: could not stop the server in $data" >&2; exit 1; }
