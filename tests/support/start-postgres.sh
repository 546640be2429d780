#!/usr/bin/env bash
# start-postgres.sh DIR
#
# Starts a throwaway PostgreSQL 15 cluster under DIR/postgres, listening on a
# free loopback port, with a password-protected test role and database that
# has decode loaded. Writes the connection settings for the tests as shell
# exports to DIR/postgres.env. Stop it with stop-postgres.sh DIR.
#
# PostgreSQL refuses to run as root, so as root the server runs as the
# postgres account.
set -euo pipefail

die() { echo "start-postgres: $*" >&2; exit 1; }

[ $# -eq 1 ] || die "usage: start-postgres.sh DIR"
root=$(cd "$1" && pwd) || die "no such directory: $1"
repo=$(cd "$(dirname "$0")/../.." && pwd)
decode_sql="$repo/scripts/postgresql-decode.sql"
[ -f "$decode_sql" ] || die "missing $decode_sql"

pg_bin=""
for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then pg_bin=$d; break; fi
done
[ -n "$pg_bin" ] || die "PostgreSQL server binaries not found (run scripts/install-deps.sh)"
command -v psql >/dev/null || die "psql not found (run scripts/install-deps.sh)"

role=dictview
password=dictview-test-pw
database=dictview_test
superuser=postgres

pg_dir="$root/postgres"
data="$pg_dir/data"
log="$pg_dir/server.log"

if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || die "no postgres account (is postgresql-15 installed?)"
  # The server account has to reach its own directory below ours.
  chmod o+x "$root"
  install -d -o postgres -g postgres -m 700 "$pg_dir"
  as_server() { (cd "$pg_dir" && runuser -u postgres -- "$@"); }
else
  install -d -m 700 "$pg_dir"
  as_server() { (cd "$pg_dir" && "$@"); }
fi

# Stray libpq settings from the caller would redirect or authenticate our clients.
unset PGHOST PGHOSTADDR PGPORT PGUSER PGPASSWORD PGDATABASE PGSERVICE PGPASSFILE PGSSLMODE

as_server "$pg_bin/initdb" -D "$data" -U "$superuser" -E UTF8 --locale=C.UTF-8 \
  --auth-local=trust --auth-host=scram-sha-256 >"$pg_dir/initdb.log" 2>&1 \
  || { cat "$pg_dir/initdb.log" >&2; die "initdb failed"; }

# A test cluster needs no durability, and the socket stays in our own directory.
cat >>"$data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$pg_dir'
password_encryption = 'scram-sha-256'
fsync = off
synchronous_commit = off
full_page_writes = off
# A standby that never connects: a transaction that turns synchronous_commit on waits at its
# commit, durable here but unanswered, until its backend is ended. Every other commit runs
# with synchronous_commit off and never waits for it.
synchronous_standby_names = 'dictview_absent_standby'
CONF

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

port=""
for attempt in 1 2 3 4 5; do
  candidate=""
  for _ in $(seq 100); do
    p=$(( 20000 + RANDOM % 30000 ))
    if ! port_in_use "$p"; then candidate=$p; break; fi
  done
  [ -n "$candidate" ] || die "no free loopback port found"
  # Another process may take the port between the check and the bind: retry then.
  if as_server "$pg_bin/pg_ctl" -D "$data" -l "$log" -o "-p $candidate" -w -t 60 start >/dev/null; then
    port=$candidate
    break
  fi
  echo "start-postgres: server did not start on port $candidate (attempt $attempt)" >&2
  tail -n 20 "$log" >&2 || true
done
[ -n "$port" ] || die "PostgreSQL did not start; log: $log"

ready=0
for _ in $(seq 60); do
  if pg_isready -q -h 127.0.0.1 -p "$port"; then ready=1; break; fi
  sleep 0.5
done
[ "$ready" -eq 1 ] || { tail -n 20 "$log" >&2; die "server on port $port never became ready"; }

admin_psql() {
  as_server psql -X -q -v ON_ERROR_STOP=1 -h "$pg_dir" -p "$port" -U "$superuser" "$@"
}

admin_psql -d postgres <<SQL || die "creating the test role and database failed"
CREATE ROLE $role LOGIN CREATEROLE PASSWORD '$password';
CREATE DATABASE $database OWNER $role ENCODING 'UTF8' TEMPLATE template0;
SQL

# Loading as the test role over TCP also proves that password login works.
PGPASSWORD=$password psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$role" \
  -d "$database" -f "$decode_sql" \
  || die "loading decode into $database as $role over 127.0.0.1 failed"

cat >"$root/postgres.env" <<ENV
export DICTVIEW_PG_HOST=127.0.0.1
export DICTVIEW_PG_PORT=$port
export DICTVIEW_PG_DATABASE=$database
export DICTVIEW_PG_URL=postgresql://127.0.0.1:$port/$database
export DICTVIEW_PG_USER=$role
export DICTVIEW_PG_PASSWORD=$password
export DICTVIEW_PG_DIR=$root
ENV

echo "start-postgres: PostgreSQL $("$pg_bin/postgres" -V | awk '{print $3}') on 127.0.0.1:$port, database $database"
