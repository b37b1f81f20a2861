#!/usr/bin/env bash
# Load benchmark of the reference server, on loopback, bounded in time:
#   bench/server/run.sh [builddir] [seconds] [short-seconds]
# 1. Lobby members: for N = 100, 1000, 5000, 10000 and 20000, rounds (BENCH_ROUNDS, 3 by
#    default) of nginx answering a fixed {} (this machine's ceiling, sent the same headers as
#    the server), the server on SQLite and on a private PostgreSQL cluster, interleaved so that
#    the machine's other load falls on all alike, `seconds` each (60 by default, so that the
#    token cache's expiry falls inside the run): requests/s, p50/p99 latency, errors, server CPU
#    time per request (PostgreSQL's processes counted beside it), memory, and requests the load
#    program sent late. A table of medians and ratios to nginx ends the part.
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
rounds=${BENCH_ROUNDS:-3}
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
    local also=()
    [ "$1" != postgres ] || also=(--also-pid "$(head -1 "$work/pg/data/postmaster.pid")")
    "$bench" --port "$server_port" --members "$2" --per-connection "$(per_connection "$2")" \
        --threads "$(client_threads "$2")" --seconds "$seconds" --label "$3" \
        --accounts "$work/accounts-$1.txt" --server-pid "$server_pid" "${also[@]}" "${@:4}"
}

# Medians over the rounds of each size and target, and their ratio to nginx's; the worst p99.
summary() { # file of "members target cpu p99" lines
    sort -k1,1n -k2,2 "$1" | awk '
        function median(list,   n, a, i, j, t) {
            n = split(list, a, " ")
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        { key = $1 " " $2; if (!(key in cpu)) order[++count] = key
          cpu[key] = cpu[key] " " $3; p99[key] = p99[key] " " $4; runs[key]++
          if ($4 > worst[key]) worst[key] = $4 }
        END {
            printf "%8s %-9s %6s %14s %10s %8s %10s %10s\n", "members", "target", "rounds", "cpu/request us", "cpu ratio", "p99 ms", "p99 ratio", "worst p99"
            for (i = 1; i <= count; i++) {
                split(order[i], k, " "); c = median(cpu[order[i]]); p = median(p99[order[i]])
                base = k[1] " nginx"; bc = (base in cpu) ? median(cpu[base]) : 0; bp = (base in p99) ? median(p99[base]) : 0
                printf "%8d %-9s %6d %14.1f %10s %8.2f %10s %10.2f\n", k[1], k[2], runs[order[i]], c,
                    (bc > 0 ? sprintf("%.2f", c / bc) : "-"), p, (bp > 0 ? sprintf("%.2f", p / bp) : "-"), worst[order[i]]
            }
        }'
}

# Appends a run's figures to the table: members, target, CPU per request (with the database's
# processes when counted), p99.
record() { # members target output-line
    local cpu p99
    cpu=$(grep -o 'total/request=[0-9.]*' <<<"$3" || grep -o 'cpu/request=[0-9.]*' <<<"$3")
    p99=$(grep -o 'p99=[0-9.]*' <<<"$3" | head -1)
    echo "$1 $2 ${cpu#*=} ${p99#*=}" >>"$work/table"
}

engines=(sqlite)
if [ -x "$pgbin/initdb" ]; then
    mkdir -p "$work/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$work/pg"; }
    pgport=$(free_port)
    # A bounded write-ahead log: the disk here is shared, and its default may take a gigabyte.
    runas "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >/dev/null
    runas "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
        -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=100 -c max_wal_size=256MB" start >/dev/null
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

part members && echo "== lobby members, ${seconds} s each, $rounds rounds interleaved; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
part members && for n in "${sizes[@]}"; do
    for round in $(seq "$rounds"); do
        if [ -n "$nginx_pid" ]; then
            # The members' tokens, so that nginx reads the same requests as the server.
            out=$("$bench" --port "$nport" --members "$n" --per-connection "$(per_connection "$n")" \
                --threads "$(client_threads "$n")" --seconds "$seconds" --label "nginx fixed {}" \
                --no-auth --accounts "$work/accounts-sqlite.txt" --server-pid "$nginx_pid" | head -2)
            echo "$out"; record "$n" nginx "$out"
        fi
        for engine in "${engines[@]}"; do
            start_server "$engine" --pwhash min
            out=$(run "$engine" "$n" "$engine #$round")
            echo "$out"; record "$n" "$engine" "$out"
            stop_server
        done
    done
done
part members && { echo "== medians of the rounds; load average now: $(cut -d' ' -f1-3 /proc/loadavg)"; summary "$work/table"; }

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
true # a part left out is no failure of the run
