#!/usr/bin/env bash
# Members list and search with many members, on loopback, bounded:
#   bench/server/members.sh [builddir] [members] [requests]
# Seeds the members (100,000 by default) into SQLite, then into a private PostgreSQL cluster,
# starts the server on each and times, one request at a time, the first and a random page of
# lists with 0 to 3 filters and searches by part of a pseudonym; prints p50/p99/max per kind.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
members=${2:-100000}
requests=${3:-1000}
bench="$build/bench/server/velunor-members-bench"
server="$build/server/velunor-server"
work=$(mktemp -d /tmp/velunor-members-XXXXXX)
chmod 755 "$work" # the PostgreSQL cluster below runs as postgres
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -f "$work/pg/data/postmaster.pid" ] && runas "$pgbin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
runas() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

measure() { # label server-args...
    local out="$work/server.out"
    "$server" --port 0 --pwhash min --quiet "${@:2}" >"$out" 2>"$work/server.err" &
    local pid=$!; pids+=("$pid")
    for _ in $(seq 300); do grep -q '^listening on' "$out" 2>/dev/null && break; sleep 0.1; done
    local port; port=$(sed -n '1s/^listening on 127.0.0.1://p' "$out")
    "$bench" measure --port "$port" --members "$members" --requests "$requests" --label "$1"
    kill "$pid"; wait "$pid" 2>/dev/null || true
}

"$bench" seed --data "$work/sqlite" --members "$members"
measure sqlite --data "$work/sqlite"

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -x "$pgbin/initdb" ]; then
    mkdir -p "$work/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$work/pg"; }
    pgport=$(free_port)
    runas "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >/dev/null
    runas "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
        -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1" start >/dev/null
    psql -h 127.0.0.1 -p "$pgport" -U postgres -qc "CREATE DATABASE members" >/dev/null
    pg="host=127.0.0.1 port=$pgport dbname=members user=postgres"
    "$bench" seed --db postgres --pg "$pg" --members "$members"
    # What an operator runs after a bulk import (autovacuum would come to it later): index-only
    # scans need the visibility map. SQLite's statistics are taken at the server's start.
    psql -h 127.0.0.1 -p "$pgport" -U postgres -d members -qc "VACUUM ANALYZE"
    measure postgres --data "$work/pgdata" --db postgres --pg "$pg"
else
    echo "postgres: skipped, PostgreSQL server binaries not installed"
fi
