#!/usr/bin/env bash
# Load benchmark of the reference server, on loopback, bounded in time:
#   bench/server/run.sh [builddir] [seconds] [short-seconds]
# 1. Lobby members: for N = 100, 1000, 5000, 10000 and 20000, nginx answering a fixed {} (this
#    machine's ceiling), the server on SQLite and on a private PostgreSQL cluster, one after the
#    other for each N, `seconds` each (60 by default, so that the token cache's expiry falls
#    inside the run): requests/s, p50/p99 latency, errors, server CPU time per request, memory.
# 2. Sign-ins: 5000 members polling with 0, 10 and 20 sign-ins a second beside them, with the
#    real password hash cost, on both engines (`short-seconds` each, 20 by default).
# 3. Uploads: 1000 members polling, alone and beside 4 members uploading a 4096x4096 photo in a
#    loop, on both engines (`short-seconds` each).
# The members are registered once per engine and reused; every run starts a fresh server.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
short=${3:-20}
bench="$build/bench/server/velunor-server-bench"
server="$build/server/velunor-server"
read -ra sizes <<<"${BENCH_SIZES:-100 1000 5000 10000 20000}" # a shorter list for a trial run
parts=" ${BENCH_PARTS:-members signins uploads} " # or some of them
# BENCH_SERVER_ARGS: more options for every server started, e.g. "--threads 4"
part() { [[ "$parts" == *" $1 "* ]]; }
work=$(mktemp -d /tmp/velunor-bench-XXXXXX)
chmod 755 "$work" # the PostgreSQL cluster below runs as postgres
pids=()
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -f "$work/pg/data/postmaster.pid" ] && runas "$pgbin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
runas() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The descriptor limit (20,000 per process here) does not allow a connection per member at
# 20,000 on both sides: members then share connections, two to one.
per_connection() { if [ "$1" -ge 20000 ]; then echo 2; else echo 1; fi; }
client_threads() { if [ "$1" -ge 10000 ]; then echo 8; else echo 4; fi; }

start_server() { # engine extra-args...
    local out="$work/server.out" storage=()
    [ "$1" != postgres ] || storage=(--db postgres --pg "host=127.0.0.1 port=$pgport dbname=bench user=postgres")
    "$server" --port 0 --data "$work/data-$1" --quiet --max-per-address 0 "${storage[@]}" ${BENCH_SERVER_ARGS:-} \
        "${@:2}" >"$out" 2>"$work/server.err" &
    server_pid=$!; pids+=("$server_pid")
    for _ in $(seq 300); do grep -q '^listening on' "$out" 2>/dev/null && break; sleep 0.1; done
    server_port=$(sed -n '1s/^listening on 127.0.0.1://p' "$out")
}

stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; }

run() { # engine members label extra-bench-args...
    "$bench" --port "$server_port" --members "$2" --per-connection "$(per_connection "$2")" \
        --threads "$(client_threads "$2")" --seconds "$seconds" --label "$3" \
        --accounts "$work/accounts-$1.txt" --server-pid "$server_pid" "${@:4}"
}

engines=(sqlite)
if [ -x "$pgbin/initdb" ]; then
    mkdir -p "$work/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$work/pg"; }
    pgport=$(free_port)
    runas "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >/dev/null
    runas "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
        -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=100" start >/dev/null
    psql -h 127.0.0.1 -p "$pgport" -U postgres -qc "CREATE DATABASE bench" >/dev/null
    engines+=(postgres)
else
    echo "postgres: skipped, PostgreSQL server binaries not installed"
fi

nginx_pid=""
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
    nginx_pid=$(pgrep -P "${pids[-1]}" | head -1) # the worker
fi

# Every member registered before the first measured run (the bench registers with --seconds 0).
for engine in "${engines[@]}"; do
    start_server "$engine" --pwhash min
    "$bench" --port "$server_port" --members "${sizes[-1]}" --seconds 0 \
        --accounts "$work/accounts-$engine.txt" >/dev/null
    stop_server
done

part members && echo "== lobby members, ${seconds} s each"
part members && for n in "${sizes[@]}"; do
    if [ -n "$nginx_pid" ]; then
        "$bench" --port "$nport" --members "$n" --per-connection "$(per_connection "$n")" \
            --threads "$(client_threads "$n")" --seconds "$seconds" --label "nginx fixed {}" \
            --no-auth --server-pid "$nginx_pid" | head -1
    fi
    for engine in "${engines[@]}"; do
        start_server "$engine" --pwhash min
        run "$engine" "$n" "$engine"
        stop_server
    done
done

seconds=$short
part signins && echo "== sign-ins beside 5000 members, real hash cost, ${short} s each"
part signins && for engine in "${engines[@]}"; do
    for rate in 0 10 20; do
        start_server "$engine"
        run "$engine" 5000 "$engine ${rate}/s" --signins "$rate"
        stop_server
    done
done

part uploads && echo "== uploads of 4096x4096 photos beside 1000 members, ${short} s each"
part uploads && for engine in "${engines[@]}"; do
    for uploaders in 0 4; do
        start_server "$engine" --pwhash min
        run "$engine" 1000 "$engine ${uploaders} up" --uploaders "$uploaders"
        stop_server
    done
done
