#!/usr/bin/env bash
# The server's own request counts against the load program's, on loopback, bounded in time:
#   bench/server/metrics.sh [builddir] [seconds] [members]
# One server on SQLite with its metrics listener; lobby members polling for `seconds` (20) once
# registered; then the sum of velunor_requests_total over the polled operations (registration
# left out) beside the requests the load program counted (answered and failed). Exits 1 when
# they differ by more than 1 %.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
members=${3:-500}
work=$(mktemp -d /tmp/velunor-metrics-bench-XXXXXX)
server_pid=""
cleanup() { [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
"$build/server/velunor-server" --port 0 --data "$work/data" --quiet --max-per-address 0 --pwhash min \
    --metrics-listen 127.0.0.1:0 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 300); do grep -q '^metrics on' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1://p' "$work/server.out")
metrics=$(sed -n 's/^metrics on //p' "$work/server.out")
"$build/bench/server/velunor-server-bench" --port "$port" --members "$members" --seconds "$seconds" \
    --label metrics --accounts "$work/accounts.txt" --server-pid "$server_pid" | tee "$work/bench.out"
sleep 1 # the answers still on their way when the load program stopped counting
curl -s "http://$metrics/metrics" >"$work/scrape"
python3 - "$work/bench.out" "$work/scrape" <<'PY'
import re, sys
line = next(l for l in open(sys.argv[1]) if " requests=" in l)
sent = int(re.search(r" requests=(\d+)", line).group(1)) + int(re.search(r" errors=(\d+)", line).group(1))
counted = sum(float(l.rsplit(" ", 1)[1]) for l in open(sys.argv[2])
              if l.startswith("velunor_requests_total{") and 'operation="insertioninscrits"' not in l)
gap = abs(counted - sent) / max(sent, 1)
print(f"load program: {sent} requests; server's velunor_requests_total: {counted:.0f}; gap {gap:.3%}")
sys.exit(0 if gap <= 0.01 else 1)
PY
