#!/usr/bin/env bash
# Load benchmark of the reference server, on loopback, bounded in time:
#   bench/server/run.sh [builddir] [seconds] [short-seconds]
# 1. Lobby members: for N = 100, 1000, 5000, 10000, 20000 and 30000, rounds (BENCH_ROUNDS, 3 by
#    default) of nginx answering a fixed {} (this machine's ceiling, sent the same headers as
#    the server), the server on SQLite, on a private PostgreSQL cluster and on SQLite with its
#    live state in a private Redis (`--redis`), interleaved so that the machine's other load
#    falls on all alike, `seconds` each (60 by default, so that the token cache's expiry falls
#    inside the run) after BENCH_WARMUP seconds (3) in which the connections are made:
#    requests/s, p50/p99 latency, errors, server CPU time per request (PostgreSQL's or Redis's
#    processes counted beside it), memory, requests the load program sent late, the load
#    average, and the CPU that the machine's other processes took (mean/busiest second/cores,
#    from /proc/stat). A round in which 0.1 % or more went out late, or in a second of which
#    less than a core of the machine was idle (BENCH_IDLE_FLOOR cores), is not judged: the
#    run's threads then queued for a CPU behind others. Its p99 is left out of the medians. A table of every round and one of medians and ratios to
#    nginx end the part.
#    On a shared machine: BENCH_NICE=-5 runs nginx, the servers, PostgreSQL, Redis and the load
#    program at that priority alike; BENCH_SERVER_CPUS and BENCH_CLIENT_CPUS (taskset lists,
#    e.g. 0-5 and 6-9) pin the serving side (nginx, the server and its database alike) and the
#    load program to disjoint CPUs; BENCH_TIMELINE=1 adds each second's p50/p99/max, the
#    others' CPU and the server's wait for a CPU to every round.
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
read -ra sizes <<<"${BENCH_SIZES:-100 1000 5000 10000 20000 30000}" # a shorter list for a trial run
rounds=${BENCH_ROUNDS:-3}
warmup=${BENCH_WARMUP:-3}
parts=" ${BENCH_PARTS:-members signins uploads} " # or some of them
# BENCH_SERVER_ARGS: more options for every server started, e.g. "--threads 4"
part() { [[ "$parts" == *" $1 "* ]]; }
work=$(mktemp -d /tmp/velunor-bench-XXXXXX)
chmod 755 "$work" # the PostgreSQL cluster below runs as postgres
pids=()
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -z "${redis_pid:-}" ] || kill "$redis_pid" 2>/dev/null || true
    [ -f "$work/pg/data/postmaster.pid" ] && runas "$pgbin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null || true
    rm -rf "$work"
    [ -z "${autogroup_was:-}" ] || echo "$autogroup_was" >"/proc/$$/autogroup"
}
trap cleanup EXIT
trap 'exit 143' INT TERM # a stopped run (timeout, Ctrl-C) cleans up too: servers, PostgreSQL, Redis
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
runas() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
# Where sessions are scheduled as groups (sched_autogroup_enabled), a task's nice counts only
# within its session's group, and other sessions' builds see the group's own: that is raised
# too, for this run's session, and given back at the end.
if [ -n "${BENCH_NICE:-}" ] && [ -w "/proc/$$/autogroup" ]; then
    was=$(sed -n 's/.* nice //p' "/proc/$$/autogroup")
    # A raised priority wants root (CAP_SYS_NICE): without it the run goes on as it is.
    if (echo "$BENCH_NICE" >"/proc/$$/autogroup") 2>/dev/null; then autogroup_was=$was; else
        echo "BENCH_NICE: this session's group keeps nice $was (not allowed to change it)"; fi
fi
# The same priority and CPUs for whatever serves (nginx, the server, its database), and for
# the load program on its own CPUs.
serving=(); loading=()
[ -z "${BENCH_NICE:-}" ] || { serving+=(nice -n "$BENCH_NICE"); loading+=(nice -n "$BENCH_NICE"); }
[ -z "${BENCH_SERVER_CPUS:-}" ] || serving+=(taskset -c "$BENCH_SERVER_CPUS")
[ -z "${BENCH_CLIENT_CPUS:-}" ] || loading+=(taskset -c "$BENCH_CLIENT_CPUS")
measure=()
[ -z "${BENCH_TIMELINE:-}" ] || measure+=(--timeline)
[ -z "${BENCH_IDLE_FLOOR:-}" ] || measure+=(--idle-floor "$BENCH_IDLE_FLOOR")
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The descriptor limit (20,000 per process here) does not allow a connection per member at
# 20,000 on both sides: members then share connections, two to one.
per_connection() { if [ "$1" -ge 20000 ]; then echo 2; else echo 1; fi; }
client_threads() { if [ "$1" -ge 10000 ]; then echo 8; else echo 4; fi; }

# The Redis round keeps SQLite's members and a fresh Redis of its own for each server.
data_of() { if [ "$1" = redis ]; then echo sqlite; else echo "$1"; fi; }

start_redis() {
    local port; port=$(free_port)
    "${serving[@]}" redis-server --bind 127.0.0.1 --port "$port" --save "" --appendonly no --dir "$work" \
        --logfile "$work/redis.log" &
    redis_pid=$!; pids+=("$redis_pid")
    for _ in $(seq 50); do redis-cli -p "$port" ping >/dev/null 2>&1 && break; sleep 0.1; done
    redis_port=$port
}

start_server() { # engine extra-args...
    local out="$work/server.out" storage=()
    [ "$1" != postgres ] || storage=(--db postgres --pg "host=127.0.0.1 port=$pgport dbname=bench user=postgres")
    if [ "$1" = redis ]; then start_redis; storage=(--redis "127.0.0.1:$redis_port"); fi
    rm -f "$out" # not to read the previous server's port before this one's shell truncates it
    "${serving[@]}" "$server" --port 0 --data "$work/data-$(data_of "$1")" --quiet --max-per-address 0 "${storage[@]}" ${BENCH_SERVER_ARGS:-} \
        "${@:2}" >"$out" 2>"$work/server.err" &
    server_pid=$!; pids+=("$server_pid")
    for _ in $(seq 300); do grep -q '^listening on' "$out" 2>/dev/null && break; sleep 0.1; done
    server_port=$(sed -n '1s/^listening on 127.0.0.1://p' "$out")
}

stop_server() {
    kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
    if [ -n "${redis_pid:-}" ]; then kill "$redis_pid"; wait "$redis_pid" 2>/dev/null || true; redis_pid=""; fi
}

run() { # engine members label extra-bench-args...
    local also=()
    [ "$1" != postgres ] || also=(--also-pid "$(head -1 "$work/pg/data/postmaster.pid")")
    [ "$1" != redis ] || also=(--also-pid "$redis_pid")
    "${loading[@]}" "$bench" --port "$server_port" --members "$2" --per-connection "$(per_connection "$2")" \
        --threads "$(client_threads "$2")" --seconds "$seconds" --label "$3" "${measure[@]}" \
        --accounts "$work/accounts-$(data_of "$1").txt" --server-pid "$server_pid" "${also[@]}" "${@:4}"
}

# Medians over the rounds of each size and target, and their ratio to nginx's; p99 over the
# judged rounds only, with the worst of them and its ratio to nginx's median.
summary() { # file of "members target cpu p99 judged" lines
    sort -k1,1n -k2,2 "$1" | awk '
        function median(list,   n, a, i, j, t) {
            n = split(list, a, " ")
            if (n == 0) return -1
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        function ratio(x, base) { return (x >= 0 && base > 0) ? sprintf("%.2f", x / base) : "-" }
        function ms(x) { return x >= 0 ? sprintf("%.2f", x) : "-" }
        { key = $1 " " $2; if (!(key in runs)) { order[++count] = key; worst[key] = -1 }
          cpu[key] = cpu[key] " " $3; runs[key]++
          if ($5) { p99[key] = p99[key] " " $4; judged[key]++; if ($4 > worst[key]) worst[key] = $4 } }
        END {
            printf "%8s %-9s %6s %6s %14s %9s %8s %9s %9s %9s\n", "members", "target", "rounds", "judged",
                "cpu/request us", "cpu ratio", "p99 ms", "p99 ratio", "worst p99", "its ratio"
            for (i = 1; i <= count; i++) {
                key = order[i]; split(key, k, " "); base = k[1] " nginx"
                c = median(cpu[key]); p = median(p99[key])
                bc = (base in runs) ? median(cpu[base]) : -1; bp = (base in runs) ? median(p99[base]) : -1
                printf "%8d %-9s %6d %6d %14.1f %9s %8s %9s %9s %9s\n", k[1], k[2], runs[key], judged[key] + 0, c,
                    ratio(c, bc), ms(p), ratio(p, bp), ms(worst[key]), ratio(worst[key], bp)
            }
        }'
}

# Appends a run's figures to the table: members, target, CPU per request (with the database's
# processes when counted), p99, whether the round is judged (1) or not (0), the round, the load
# average at its start and end, the others' CPU (mean and busiest second, in cores) and the
# least idle second.
record() { # members target output-line round
    local cpu p99 judged=0 load others idle
    cpu=$(grep -o 'total/request=[0-9.]*' <<<"$3" || grep -o 'cpu/request=[0-9.]*' <<<"$3")
    p99=$(grep -o 'p99=[0-9.]*' <<<"$3" | head -1)
    load=$(grep -o ' load=[0-9.-]*' <<<"$3" | head -1)
    others=$(grep -o 'others-cpu=[0-9.]*/[0-9.]*' <<<"$3" | head -1)
    idle=$(grep -o 'idle-least=[0-9.]*' <<<"$3" | head -1)
    ! grep -q 'judged=yes' <<<"$3" || judged=1
    echo "$1 $2 ${cpu#*=} ${p99#*=} $judged $4 ${load#*=} ${others#*=} ${idle#*=}" >>"$work/table"
}

# Every round in run order: p99, CPU per request, load, others' CPU, least idle, judged or not.
every_round() { # file of record() lines
    awk 'BEGIN { printf "%8s %5s %-9s %8s %14s %11s %13s %10s %6s\n", "members", "round", "target", "p99 ms",
                     "cpu/request us", "load", "others cores", "least idle", "judged" }
         { printf "%8d %5d %-9s %8.2f %14.1f %11s %13s %10s %6s\n", $1, $6, $2, $4, $3, $7, $8, $9, $5 ? "yes" : "no" }' "$1"
}

engines=(sqlite)
if [ -x "$pgbin/initdb" ]; then
    mkdir -p "$work/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$work/pg"; }
    pgport=$(free_port)
    # A bounded write-ahead log: the disk here is shared, and its default may take a gigabyte.
    runas "$pgbin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >/dev/null
    runas "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
        -o "-p $pgport -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=100 -c max_wal_size=256MB" start >/dev/null
    # Started as postgres, which may not raise a priority: the postmaster and its helpers given
    # the serving side's here, its backends inherit them.
    postmaster=$(head -1 "$work/pg/data/postmaster.pid")
    for p in "$postmaster" $(pgrep -P "$postmaster"); do
        [ -z "${BENCH_NICE:-}" ] || renice -n "$BENCH_NICE" -p "$p" >/dev/null || true
        [ -z "${BENCH_NICE:-}" ] || [ ! -w "/proc/$p/autogroup" ] || (echo "$BENCH_NICE" >"/proc/$p/autogroup") 2>/dev/null || true
        [ -z "${BENCH_SERVER_CPUS:-}" ] || taskset -apc "$BENCH_SERVER_CPUS" "$p" >/dev/null
    done
    psql -h 127.0.0.1 -p "$pgport" -U postgres -qc "CREATE DATABASE bench" >/dev/null
    engines+=(postgres)
else
    echo "postgres: skipped, PostgreSQL server binaries not installed"
fi
registered=("${engines[@]}") # the Redis round reuses SQLite's members
if command -v redis-server >/dev/null; then engines+=(redis); else echo "redis: skipped, redis-server not installed"; fi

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
    "${serving[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" & pids+=($!)
    sleep 0.5
    nginx_pid=$(pgrep -P "${pids[-1]}" | head -1) # the worker
fi

# Every member registered before the first measured run (the bench registers with --seconds 0).
for engine in "${registered[@]}"; do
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
            out=$("${loading[@]}" "$bench" --port "$nport" --members "$n" --per-connection "$(per_connection "$n")" \
                --threads "$(client_threads "$n")" --seconds "$seconds" --label "nginx fixed {}" "${measure[@]}" \
                --no-auth --accounts "$work/accounts-sqlite.txt" --server-pid "$nginx_pid" \
                --warmup-seconds "$warmup" | grep -v "server memory")
            echo "$out"; record "$n" nginx "$out" "$round"
        fi
        for engine in "${engines[@]}"; do
            start_server "$engine" --pwhash min
            out=$(run "$engine" "$n" "$engine #$round" --warmup-seconds "$warmup")
            echo "$out"; record "$n" "$engine" "$out" "$round"
            stop_server
        done
    done
done
part members && { echo "== every round"; every_round "$work/table"; }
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
