# Sourced by the scripts that stop and resume the test cluster: where the server binaries
# are, and how to run them as the account that owns the cluster.
pg_bin=""
for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$d/pg_ctl" ]; then pg_bin=$d; break; fi
done

# PostgreSQL refuses to run as root, so as root the server runs as the postgres account.
if [ "$(id -u)" -eq 0 ]; then
  as_server() { (cd "$pg_dir" && runuser -u postgres -- "$@"); }
else
  as_server() { (cd "$pg_dir" && "$@"); }
fi
