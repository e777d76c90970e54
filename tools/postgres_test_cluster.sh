#!/usr/bin/env bash
# A private PostgreSQL cluster for the order book's tests, on a Unix socket
# only (no TCP port), its superuser logging in with SCRAM through a password
# file that libpq reads from PGPASSFILE. Run as root (as CI is), the server
# runs as the unprivileged user nobody.
#   tools/postgres_test_cluster.sh start STATE_DIR   initdb and pg_ctl start
#   tools/postgres_test_cluster.sh stop STATE_DIR    pg_ctl stop, data removed
# STATE_DIR/connection then holds two lines for the tests: the URL and the
# password file. The cluster lives in STATE_DIR, or in a folder of its own
# under /tmp when the server's user cannot reach STATE_DIR.
set -euo pipefail

mode=${1:-}
state=${2:-}
if [[ -z "$state" || ( "$mode" != start && "$mode" != stop ) ]]; then
  echo "usage: tools/postgres_test_cluster.sh start|stop STATE_DIR" >&2
  exit 64
fi
bin=${BENTCALC_POSTGRES_BIN:-/usr/lib/postgresql/15/bin}
state=$(realpath -m "$state")

as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u nobody --)
fi

# Where the cluster of this state folder is (written by start).
cluster_dir() {
  if [ -f "$state/cluster" ]; then cat "$state/cluster"; fi
}

stop_cluster() {
  local dir
  dir=$(cluster_dir)
  [ -n "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null || true
  fi
  # Only the folders this script made.
  rm -rf "$dir/data" "$dir/socket"
  if [ "$dir" != "$state/cluster-files" ]; then rm -rf "$dir"; fi
  rm -f "$state/cluster" "$state/connection" "$state/pgpass"
}

if [ "$mode" = stop ]; then
  stop_cluster
  echo "PostgreSQL test cluster stopped"
  exit 0
fi

# A cluster left by an interrupted run goes first.
stop_cluster
mkdir -p "$state"
dir="$state/cluster-files"
mkdir -p "$dir"
if ((${#as_server[@]})); then
  chown nobody "$dir"
  if ! "${as_server[@]}" test -w "$dir" || [ ${#dir} -gt 80 ]; then
    rm -rf "$dir"
    dir=$(mktemp -d /tmp/bentcalc-postgres.XXXXXX)
    chmod 755 "$dir"
    chown nobody "$dir"
  fi
elif [ ${#dir} -gt 80 ]; then
  # A socket's path has at most 107 bytes.
  dir=$(mktemp -d /tmp/bentcalc-postgres.XXXXXX)
fi
echo "$dir" > "$state/cluster"

# A random password, never printed: in the server's password file for
# initdb, then in the tests' libpq password file only.
password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
pwfile="$dir/initdb-password"
( umask 077; printf '%s\n' "$password" > "$pwfile" )
if ((${#as_server[@]})); then chown nobody "$pwfile"; fi
"${as_server[@]}" "$bin/initdb" -D "$dir/data" -U bentcalc_admin --pwfile="$pwfile" \
  --auth-local=scram-sha-256 --auth-host=scram-sha-256 --encoding=UTF8 --locale=C \
  --no-sync >"$state/initdb.log" 2>&1 || { cat "$state/initdb.log" >&2; rm -f "$pwfile"; exit 1; }
rm -f "$pwfile"
"${as_server[@]}" mkdir -p "$dir/socket"
"${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $dir/socket -c fsync=off -c max_connections=200" start \
  >/dev/null || { cat "$dir/data/server.log" >&2; exit 1; }
( umask 077; printf '*:*:*:bentcalc_admin:%s\n' "$password" > "$state/pgpass" )
{
  echo "postgresql://bentcalc_admin@/postgres?host=$dir/socket"
  echo "$state/pgpass"
} > "$state/connection"
echo "PostgreSQL test cluster on $dir/socket"
