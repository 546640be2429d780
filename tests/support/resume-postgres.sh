#!/usr/bin/env bash
# resume-postgres.sh DIR: starts again, on the same port, the cluster that
# start-postgres.sh DIR set up and stop-postgres.sh DIR stopped. Tests use the
# pair to restart the server under an open connection.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: resume-postgres.sh DIR" >&2; exit 2; }
pg_dir="$1/postgres"
data="$pg_dir/data"
# shellcheck source=/dev/null
. "$1/postgres.env"

# shellcheck source=postgres-server.sh
. "$(dirname "$0")/postgres-server.sh"
[ -n "$pg_bin" ] || { echo "resume-postgres: pg_ctl not found" >&2; exit 1; }

as_server "$pg_bin/pg_ctl" -D "$data" -l "$pg_dir/server.log" -o "-p $DICTVIEW_PG_PORT" -w -t 60 start >/dev/null
