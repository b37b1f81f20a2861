#!/usr/bin/env bash
# TLS against clear HTTP on the same server build, on loopback, bounded in time:
#   bench/server/tls.sh [builddir] [seconds] [members]
# Two servers on SQLite (one clear, one on the local certificate of scripts/tls-local.sh), as
# many lobby members polling each over keep-alive connections (one per member), in rounds
# (BENCH_ROUNDS, 3 by default) that alternate between them so that the machine's other load
# falls on both alike; `seconds` each (20 by default), 1000 members by default. Each run
# connects (and shakes hands) during a warm-up of 3 s that is not counted: the figures are
# those of open connections. Prints each run's requests/s, latency and server CPU per request, the
# medians and their ratio, and the load average before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
members=${3:-1000}
rounds=${BENCH_ROUNDS:-3}
bench="$build/bench/server/velunor-server-bench"
server="$build/server/velunor-server"
work=$(mktemp -d /tmp/velunor-bench-tls-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
tls=$("$root/scripts/tls-local.sh" "$build")

declare -A port pid
start_server() { # name extra-args...
    mkdir -p "$work/data-$1"
    "$server" --port 0 --data "$work/data-$1" --quiet --pwhash min --max-per-address 0 "${@:2}" \
        >"$work/$1.out" 2>"$work/$1.err" &
    pid[$1]=$!; pids+=("$!")
    for _ in $(seq 300); do grep -q '^listening on' "$work/$1.out" 2>/dev/null && break; sleep 0.1; done
    port[$1]=$(sed -n '1s/^listening on 127.0.0.1://p' "$work/$1.out")
    [ -n "${port[$1]}" ] || { echo "the $1 server did not start:" >&2; cat "$work/$1.err" >&2; exit 1; }
}
start_server clear
start_server tls --tls-cert "$tls/server.pem" --tls-key "$tls/server.key"

run() { # name seconds
    local extra=()
    [ "$1" = clear ] || extra=(--tls-ca "$tls/ca.pem")
    "$bench" --port "${port[$1]}" --members "$members" --threads 4 --seconds "$2" --label "$1" \
        --warmup-seconds "$([ "$2" = 0 ] && echo 0 || echo 3)" \
        --accounts "$work/accounts-$1.txt" --server-pid "${pid[$1]}" "${extra[@]}"
}

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in clear tls; do run "$name" 0 >/dev/null; done # registers the members once each
for round in $(seq "$rounds"); do
    for name in clear tls; do
        line=$(run "$name" "$seconds")
        echo "round $round: $line"
        rps=$(grep -o 'req/s=[0-9.]*' <<<"$line"); cpu=$(grep -o 'cpu/request=[0-9.]*' <<<"$line")
        echo "$name ${rps#*=} ${cpu#*=}" >>"$work/table"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk '
    function median(list,   n, a, i, j, t) {
        n = split(list, a, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { rps[$1] = rps[$1] " " $2; cpu[$1] = cpu[$1] " " $3 }
    END {
        printf "%-6s %10s %16s\n", "", "req/s", "cpu/request us"
        for (k in rps) printf "%-6s %10.0f %16.1f\n", k, median(rps[k]), median(cpu[k])
        printf "tls/clear cpu per request: %.2f\n", median(cpu["tls"]) / median(cpu["clear"])
    }' "$work/table"
