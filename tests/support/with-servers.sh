#!/usr/bin/env bash
# with-servers.sh COMMAND [ARGS...]
#
# Runs COMMAND against real components: a throwaway PostgreSQL cluster, a
# private ODBC data source pointing at it, and a Secret Service keyring on a
# private session bus (with-keyring.sh). Everything started here is stopped on
# exit, and the exit status is COMMAND's. run-tests.sh runs the tests so; the
# benchmark's server measurements run so too.
#
# Environment given to COMMAND:
#   DICTVIEW_PG_URL, DICTVIEW_PG_USER, DICTVIEW_PG_PASSWORD   the test database
#   DICTVIEW_PG_HOST, DICTVIEW_PG_PORT, DICTVIEW_PG_DATABASE  its parts
#   DICTVIEW_PG_DIR      what stop-postgres.sh and resume-postgres.sh take, for tests
#                        that restart the server
#   ODBCSYSINI, ODBCINI  private unixODBC configuration
#   DICTVIEW_ODBC_DSN    data source name of the test database
#   DICTVIEW_ODBC_DECLARE_DSN
#                        the same database with psqlODBC's UseDeclareFetch=1, which
#                        puts every query it takes for one into a cursor
#   DICTVIEW_ODBC_SQLITE_DSN, DICTVIEW_ODBC_SQLITE_DB
#                        a data source through the SQLite ODBC driver, and its file; it
#                        loads the SQLite extension DICTVIEW_SQLITE_DECODE names, if any
#   DICTVIEW_KEYRING=1   a Secret Service is up and unlocked on the session bus
set -euo pipefail

die() { echo "with-servers: $*" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)

[ $# -ge 1 ] || die "usage: with-servers.sh COMMAND [ARGS...]"

for tool in setsid dbus-run-session dbus-send gnome-keyring-daemon secret-tool isql psql pg_isready runuser; do
  command -v "$tool" >/dev/null || die "$tool not found (run scripts/install-deps.sh)"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dictview-tests.XXXXXX")
cleanup() {
  bash "$here/stop-postgres.sh" "$tmp" || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash "$here/start-postgres.sh" "$tmp" || die "could not start PostgreSQL"
# shellcheck source=/dev/null
. "$tmp/postgres.env"

# unixODBC reads only these private files, so nothing under /etc is touched.
odbc_driver=$(dpkg -L odbc-postgresql 2>/dev/null | grep '/psqlodbcw\.so$' | head -n 1 || true)
if [ -z "$odbc_driver" ]; then
  for f in /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so; do
    [ -f "$f" ] && { odbc_driver=$f; break; }
  done
fi
if [ -z "$odbc_driver" ] || [ ! -f "$odbc_driver" ]; then
  die "psqlODBC driver psqlodbcw.so not found (is odbc-postgresql installed?)"
fi

sqlite_odbc_driver=$(dpkg -L libsqliteodbc 2>/dev/null | grep '/libsqlite3odbc\.so$' | head -n 1 || true)
[ -n "$sqlite_odbc_driver" ] && [ -f "$sqlite_odbc_driver" ] \
  || die "SQLite ODBC driver libsqlite3odbc.so not found (is libsqliteodbc installed?)"

export ODBCSYSINI="$tmp/odbc"
export ODBCINI="$tmp/odbc/odbc.ini"
export DICTVIEW_ODBC_DSN=dictview_pg
export DICTVIEW_ODBC_DECLARE_DSN=dictview_pg_declare
mkdir -p "$ODBCSYSINI"
cat >"$ODBCSYSINI/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode)
Driver = $odbc_driver
UsageCount = 1

[SQLite3]
Description = SQLite3 ODBC driver
Driver = $sqlite_odbc_driver
UsageCount = 1
INI
export DICTVIEW_ODBC_SQLITE_DSN=dictview_sqlite
export DICTVIEW_ODBC_SQLITE_DB="$tmp/odbc-sqlite.db"
sqlite3 "$DICTVIEW_ODBC_SQLITE_DB" 'create table placeholder(x); drop table placeholder;'
cat >"$ODBCINI" <<INI
[$DICTVIEW_ODBC_SQLITE_DSN]
Description = dictview test database through the SQLite ODBC driver
Driver = SQLite3
Database = $DICTVIEW_ODBC_SQLITE_DB
LoadExt = ${DICTVIEW_SQLITE_DECODE:-}

[$DICTVIEW_ODBC_DSN]
Description = dictview test database
Driver = PostgreSQL Unicode
Servername = $DICTVIEW_PG_HOST
Port = $DICTVIEW_PG_PORT
Database = $DICTVIEW_PG_DATABASE
SSLmode = disable
ReadOnly = No

[$DICTVIEW_ODBC_DECLARE_DSN]
Description = dictview test database, queries read through cursors
Driver = PostgreSQL Unicode
Servername = $DICTVIEW_PG_HOST
Port = $DICTVIEW_PG_PORT
Database = $DICTVIEW_PG_DATABASE
SSLmode = disable
ReadOnly = No
UseDeclareFetch = 1
Fetch = 100
INI

echo 'select 1' | isql -b "$DICTVIEW_ODBC_DSN" "$DICTVIEW_PG_USER" "$DICTVIEW_PG_PASSWORD" >"$tmp/isql.log" 2>&1 \
  || { cat "$tmp/isql.log" >&2; die "the ODBC data source $DICTVIEW_ODBC_DSN does not connect"; }
echo "with-servers: ODBC data source $DICTVIEW_ODBC_DSN connects through $odbc_driver"

# The tests' credential store and settings must not be the caller's.
. "$here/private-home.sh"
use_private_home "$tmp"
export LANG="${LANG:-C.UTF-8}"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL DICTVIEW_KEYRING

# The session runs in a process group of its own, so that an interrupt or a
# termination of this script ends the bus, the keyring and the command
# together instead of waiting for the command to finish.
session=""
stop_session() {
  if [ -n "$session" ]; then
    kill -TERM -- "-$session" 2>/dev/null || true
    wait "$session" 2>/dev/null || true
  fi
  exit "$1"
}
trap 'stop_session 130' INT
trap 'stop_session 143' TERM

setsid dbus-run-session -- bash "$here/with-keyring.sh" "$@" &
session=$!
status=0
wait "$session" || status=$?
session=""
exit "$status"
