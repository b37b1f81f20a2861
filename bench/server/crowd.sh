#!/usr/bin/env bash
# Load run of the demo crowd's behaviours against the reference server, on loopback, bounded
# in time:
#   bench/server/crowd.sh [builddir] [seconds] [members ...]    (members: 100 1000 5000)
# For each number of members it runs the server on SQLite, then on a private PostgreSQL
# cluster, and prints per-operation latencies, errors, the items lost, duplicated or
# misdelivered, and the server's memory at minute 1 and at the end of the run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
sizes=("${@:-100 1000 5000}")
read -r -a sizes <<<"${sizes[*]}"
bench="$build/bench/server/velunor-crowd-bench"
server="$build/server/velunor-server"
work=$(mktemp -d /tmp/velunor-crowd-XXXXXX)
chmod 755 "$work" # the PostgreSQL cluster below runs as postgres
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -f "$work/pg/data/postmaster.pid" ] && runas "$pgbin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 65536 2>/dev/null || true
runas() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Every member comes from 127.0.0.1: the cap of connections per address is for the network.
run() { # label members server-args...
    local out="$work/server.out"
    "$server" --port 0 --data "$work/data-$1-$2" --pwhash min --quiet --max-per-address 0 "${@:3}" >"$out" 2>"$work/server.err" &
    local pid=$!; pids+=("$pid")
    for _ in $(seq 100); do grep -q '^listening on' "$out" 2>/dev/null && break; sleep 0.1; done
    local port; port=$(sed -n '1s/^listening on 127.0.0.1://p' "$out")
    "$bench" --port "$port" --members "$2" --seconds "$seconds" --server-pid "$pid" --label "$1"
    kill "$pid"; wait "$pid" 2>/dev/null || true
}

for n in "${sizes[@]}"; do
    run sqlite "$n"
done

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -x "$pgbin/initdb" ]; then
    mkdir -p "$work/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$work/pg"; }
    pgport=$(free_port)
    runas "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >/dev/null
    runas "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
        -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=50" start >/dev/null
    for n in "${sizes[@]}"; do
        psql -h 127.0.0.1 -p "$pgport" -U postgres -qc "CREATE DATABASE c$n" >/dev/null
        run postgres "$n" --db postgres --pg "host=127.0.0.1 port=$pgport dbname=c$n user=postgres"
    done
else
    echo "postgres: skipped, PostgreSQL server binaries not installed"
fi
