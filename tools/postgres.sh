#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: a new cluster in a temporary
# folder, on a free local port, trusting connections from this machine only.
#   eval "$(bash tools/postgres.sh start)"   # exports CHRONOSET_PG_* for the tests
#   bash tools/postgres.sh stop "$CHRONOSET_PG_DIR"
# PostgreSQL refuses to run as root, so as root the cluster belongs to the
# `postgres` user that Debian's package creates. Prints nothing and fails when
# no server can be started; the tests then skip, saying why.
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "no PostgreSQL server programs (initdb) found" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-start}" in
  stop)
    dir=${2:?the cluster folder}
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  start)
    dir=$(mktemp -d /tmp/chronoset-pg-XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" = 0 ] && chown postgres "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
      tail -5 "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    # A free port: the first from 54329 on that nothing listens on.
    port=54329
    while (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null 2>&1 || { tail -5 "$dir/server.log" >&2; rm -rf "$dir"; exit 1; }
    echo "export CHRONOSET_PG_HOST=127.0.0.1 CHRONOSET_PG_PORT=$port CHRONOSET_PG_USER=postgres CHRONOSET_PG_DIR=$dir"
    ;;
  *)
    echo "usage: postgres.sh start | stop DIR" >&2
    exit 2
    ;;
esac
