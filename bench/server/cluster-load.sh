#!/usr/bin/env bash
# The crowd's load run against the cluster of scripts/cluster.sh (HAProxy, N server processes,
# Redis, PostgreSQL, all on loopback), bounded in time:
#   bench/server/cluster-load.sh [builddir] [seconds] [members] [servers] [kill]
# `kill`: server 1 is killed (SIGKILL) at minute 3 and started again at minute 5, while the
# members carry on through HAProxy. Prints the crowd's report (per-operation latencies, errors,
# requests sent again, items lost or duplicated), then the servers' CPU, the Redis commands and
# the resident memory of each server at the end. LOAD_THREADS sets the load generator's
# threads (8); it runs on CLUSTER_OTHER_CPUS when that is set (see scripts/cluster.sh).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-600}
members=${3:-15000}
servers=${4:-3}
kill_one=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
cluster="$here/../../scripts/cluster.sh"
export CLUSTER_PORT=${CLUSTER_PORT:-18800} CLUSTER_SERVERS=$servers
export CLUSTER_SERVER_ARGS="--pwhash min ${CLUSTER_SERVER_ARGS:-}"
state="$build/cluster"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
ulimit -c unlimited 2>/dev/null || true # a crash of the load generator leaves its core

cleanup() {
    [ -z "${killer:-}" ] || kill "$killer" 2>/dev/null || true
    "$cluster" stop "$build" >/dev/null 2>&1 || true
}
trap cleanup EXIT
rm -rf "$state"
"$cluster" start "$build"
cpu_ticks() { # sum of user and system ticks of the servers alive now
    local total=0
    for n in $(seq "$servers"); do
        local pid; pid=$(cat "$state/server$n.pid" 2>/dev/null) || continue
        [ -r "/proc/$pid/stat" ] || continue
        read -r -a f <"/proc/$pid/stat"
        total=$((total + f[13] + f[14]))
    done
    echo "$total"
}
haproxy_ticks() {
    local pid; pid=$(cat "$state/haproxy.pid" 2>/dev/null) || { echo 0; return; }
    read -r -a f <"/proc/$pid/stat" && echo $((f[13] + f[14])) || echo 0
}
pg_writes() { # transactions committed and rows written in the service's database
    "$cluster" sql "$build" \
        "SELECT xact_commit || ' ' || (tup_inserted + tup_updated + tup_deleted) FROM pg_stat_database WHERE datname = 'velunor'"
}
redis_commands() { "$cluster" redis "$build" INFO stats | sed -n 's/^total_commands_processed:\([0-9]*\).*/\1/p' | tr -d '\r'; }

if [ -n "$kill_one" ]; then
    (
        while [ ! -e "$state/started" ]; do sleep 1; done
        sleep 180
        kill -9 "$(cat "$state/server1.pid")"
        echo "server 1 killed at $(date +%T)" >&2
        sleep 120
        "$cluster" restart-server "$build" 1 >&2
        echo "server 1 started again at $(date +%T)" >&2
    ) &
    killer=$!
fi
# The sign-ups come first: the killer's minutes count from the timed run's start.
"$cluster" redis "$build" CONFIG RESETSTAT >/dev/null
cpu0=$(cpu_ticks); hp0=$(haproxy_ticks); cmd0=$(redis_commands); read -r tx0 rows0 <<<"$(pg_writes)"; t0=$(date +%s.%N)
others=()
[ -z "${CLUSTER_OTHER_CPUS:-}" ] || others=(taskset -c "$CLUSTER_OTHER_CPUS")
"${others[@]}" "$build/bench/server/velunor-crowd-bench" --port "$CLUSTER_PORT" --members "$members" \
    --seconds "$seconds" --threads "${LOAD_THREADS:-8}" --started-file "$state/started" --server-pid "$(cat "$state/server1.pid")" \
    --label "$servers process(es) behind HAProxy${kill_one:+, server 1 killed at 3 min}"
t1=$(date +%s.%N); cpu1=$(cpu_ticks); hp1=$(haproxy_ticks); cmd1=$(redis_commands); read -r tx1 rows1 <<<"$(pg_writes)"
hz=$(getconf CLK_TCK)
python3 - "$t0" "$t1" "$cpu0" "$cpu1" "$cmd0" "$cmd1" "$hz" "$tx0" "$tx1" "$rows0" "$rows1" "$hp0" "$hp1" <<'PY'
import sys
t0, t1, c0, c1, r0, r1, hz, x0, x1, w0, w1, h0, h1 = map(float, sys.argv[1:])
wall = t1 - t0
print(f"  servers' CPU over the whole bench (sign-ups included): {(c1 - c0) / hz / wall:.2f} cores")
print(f"  HAProxy's CPU: {(h1 - h0) / hz / wall:.2f} cores")
print(f"  Redis commands: {r1 - r0:.0f} ({(r1 - r0) / wall:.0f}/s)")
print(f"  PostgreSQL: {x1 - x0:.0f} transactions committed ({(x1 - x0) / wall:.0f}/s, reads"
      f" included), {w1 - w0:.0f} rows written ({(w1 - w0) / wall:.0f}/s)")
print(f"  whole bench: {wall:.0f} s")
PY
for n in $(seq "$servers"); do
    pid=$(cat "$state/server$n.pid")
    echo "  server $n memory at the end: $(awk '/VmRSS/ {printf "%.0f MiB", $2 / 1024}' "/proc/$pid/status")"
done
# Where Redis spent its time: the commands taking most of it.
echo "  Redis, by command (calls, time):"
"$cluster" redis "$build" INFO commandstats | tr -d '\r' |
    sed -n 's/^cmdstat_\([a-z|]*\):calls=\([0-9]*\),usec=\([0-9]*\),.*/\3 \1 \2/p' | sort -rn | head -8 |
    while read -r usec name calls; do echo "    $name: $calls calls, $((usec / 1000)) ms"; done
# Whether HAProxy reused its connections to the servers: a connection opened per request costs
# every request a handshake on both sides.
python3 - "$state/haproxy.sock" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(b"show stat\n")
data = b""
while chunk := s.recv(65536):
    data += chunk
rows = data.decode().splitlines()
head = rows[0].lstrip("# ").split(",")
for row in rows[1:]:
    f = dict(zip(head, row.split(",")))
    if f.get("pxname") == "servers" and f.get("svname") != "BACKEND":
        print(f"  HAProxy to {f['svname']}: {f['stot']} requests, {f['connect']} connections"
              f" opened, {f['reuse']} requests on a connection reused")
PY
