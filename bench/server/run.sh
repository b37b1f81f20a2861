#!/usr/bin/env bash
# Load benchmark of the reference server, on loopback, bounded in time:
#   bench/server/run.sh [builddir] [seconds]
# For N = 100, 1000 and 5000 simulated lobby members it runs the server on SQLite, then on a
# private PostgreSQL cluster, then nginx answering a fixed {} (this machine's ceiling), and
# prints requests/s, p50/p99 latency, errors and the server's peak memory.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
bench="$build/bench/server/velunor-server-bench"
server="$build/server/velunor-server"
work=$(mktemp -d /tmp/velunor-bench-XXXXXX)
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
peak() { awk '/VmHWM/ {printf "%.0f MiB", $2/1024}' "/proc/$1/status"; }

start_server() { # engine extra-args...
    local out="$work/server.out"
    "$server" --port 0 --data "$work/data-$1" --pwhash min --quiet "${@:2}" >"$out" 2>"$work/server.err" &
    server_pid=$!; pids+=("$server_pid")
    for _ in $(seq 100); do grep -q '^listening on' "$out" 2>/dev/null && break; sleep 0.1; done
    server_port=$(sed -n '1s/^listening on 127.0.0.1://p' "$out")
}

for n in 100 1000 5000; do
    start_server sqlite-$n
    "$bench" --port "$server_port" --members "$n" --seconds "$seconds" --label "sqlite"
    echo "    server peak memory: $(peak "$server_pid")"
    kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
done

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -x "$pgbin/initdb" ]; then
    mkdir -p "$work/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$work/pg"; }
    pgport=$(free_port)
    runas "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >/dev/null
    runas "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
        -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=50" start >/dev/null
    for n in 100 1000 5000; do
        psql -h 127.0.0.1 -p "$pgport" -U postgres -qc "CREATE DATABASE b$n" >/dev/null
        start_server pg-$n --db postgres --pg "host=127.0.0.1 port=$pgport dbname=b$n user=postgres"
        "$bench" --port "$server_port" --members "$n" --seconds "$seconds" --label "postgres"
        echo "    server peak memory: $(peak "$server_pid")"
        kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
    done
else
    echo "postgres: skipped, PostgreSQL server binaries not installed"
fi

if command -v nginx >/dev/null; then
    nport=$(free_port)
    mkdir -p "$work/nginx/logs"
    cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 20000; }
http {
    access_log off;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$nport;
        location / { default_type application/json; return 200 '{}'; }
    }
}
CONF
    nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" & pids+=($!)
    sleep 0.5
    for n in 100 1000 5000; do
        "$bench" --port "$nport" --members "$n" --seconds "$seconds" --label "nginx fixed {}" --no-auth
    done
fi
