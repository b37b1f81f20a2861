#!/usr/bin/env bash
# Restarts the server processes of a cluster started by cluster.sh one after the other while the
# crowd's load run puts members through HAProxy: each gets SIGTERM (it drains: see
# server/README.md), is waited for, started again and waited for until HAProxy's checks take it
# back, before the next one. Prints the load run's report (per-operation p50/p99, errors,
# requests sent again, items stored, lost and duplicated) and how each process drained.
# Fails on any error, lost or duplicated item, or a process that did not drain cleanly.
#   cluster-rolling-restart.sh <builddir> [members] [seconds]
# The timed run lasts `seconds` (60); the restarts begin once the members have all arrived
# (half the run, at most a minute): the run must leave them time (about 5 s a process).
# LOAD_PACE makes the members' items come that many times as often as the load table's (1),
# LOAD_ROOM_EVERY puts one member in n in the chat room (100), LOAD_THREADS (4). RESTARTS=0
# runs the same load without restarting anything, to compare.
set -euo pipefail
build="$(cd "${1:?usage: $0 <builddir> [members] [seconds]}" && pwd)"
members="${2:-300}"; seconds="${3:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
state="${CLUSTER_STATE:-$build/cluster}"
base="${CLUSTER_PORT:-8800}"
servers=$(seq "${CLUSTER_SERVERS:-3}")
bench="$build/bench/server/velunor-crowd-bench"
[ -x "$bench" ] || { echo "cluster-rolling-restart: $bench is not built" >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# Fields of HAProxy's statistics for server n ("s1"…), by name: `haproxy_stat 1 status`.
haproxy_stat() {
  python3 - "$state/haproxy.sock" "s$1" "${@:2}" <<'PY'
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
    if f.get("pxname") == "servers" and f.get("svname") == sys.argv[2]:
        print(" ".join(f[name] for name in sys.argv[3:]))
PY
}
# HAProxy's view of server n: UP, DOWN, or a transition (e.g. "UP 1/2").
haproxy_status() { haproxy_stat "$1" status; }
now_ms() { date +%s%3N; }
# Whether process `pid` still runs: one that has exited but waits to be reaped by whoever
# inherited it does not.
running() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]; }

restart_one() {
  local n=$1 pid t0 t1
  pid=$(cat "$state/server$n.pid")
  t0=$(now_ms)
  kill -TERM "$pid"
  # The drain takes the grace and the requests in hand, bounded by --drain-timeout-ms.
  for _ in $(seq 600); do running "$pid" || break; sleep 0.05; done
  if running "$pid"; then
    echo "server $n: still running 30 s after SIGTERM" >&2; return 1
  fi
  t1=$(now_ms)
  cp "$state/server$n.log" "$work/server$n.drain.log"
  "$here/cluster.sh" restart-server "$build" "$n"
  for _ in $(seq 200); do [ "$(haproxy_status "$n")" = UP ] && break; sleep 0.05; done
  echo "server $n: exited $((t1 - t0)) ms after SIGTERM ($(grep -ho 'drained in [0-9]* ms\|[0-9]* request(s) in hand cut' "$work/server$n.drain.log" | tail -1)), back in HAProxy $(($(now_ms) - t1)) ms later ($(haproxy_status "$n"))"
}

rm -f "$state/started"
"$bench" --port "$base" --members "$members" --seconds "$seconds" --threads "${LOAD_THREADS:-4}" \
  --pace "${LOAD_PACE:-1}" --room-every "${LOAD_ROOM_EVERY:-100}" \
  --started-file "$state/started" --label "rolling restart of $(echo $servers | wc -w) processes behind HAProxy" \
  >"$work/report" 2>"$work/bench.log" &
load=$!
for _ in $(seq 1200); do [ -e "$state/started" ] && break; kill -0 "$load" 2>/dev/null || break; sleep 0.1; done
[ -e "$state/started" ] || { cat "$work/bench.log" >&2; echo "cluster-rolling-restart: the load did not start" >&2; exit 1; }
# Members arrive over min(60 s, half the run): restart once they are all in.
spread=$((seconds / 2 < 60 ? seconds / 2 : 60))
sleep "$spread"
failed=0
started=$(now_ms)
[ "${RESTARTS:-1}" = 0 ] && servers=""
for n in $servers; do restart_one "$n" || failed=1; done
echo "rolling restart: $(($(now_ms) - started)) ms for all"
wait "$load" || failed=1
cat "$work/report"
# What HAProxy absorbed: requests it sent again (to the same server or, redispatched, another),
# connections that failed, answers that did not come.
for n in $(seq "${CLUSTER_SERVERS:-3}"); do
  read -r retries redispatches conn_errors resp_errors <<<"$(haproxy_stat "$n" wretr wredis econ eresp)"
  echo "  HAProxy to s$n: ${retries:-0} retried, ${redispatches:-0} redispatched, ${conn_errors:-0} connection errors, ${resp_errors:-0} answer errors"
done
for n in $servers; do
  grep -q 'drained in' "$work/server$n.drain.log" || { echo "server $n did not drain:"; tail -5 "$work/server$n.drain.log"; failed=1; }
done
# The report's verdict: no error, no item lost or duplicated.
errors=$(sed -n 's/^  errors in all: \([0-9]*\).*/\1/p' "$work/report")
# Per kind of item: stored, failed, deliveries, reached, lost, duplicated, misdelivered.
bad_items=$(awk '/^  items /{on=1; next} on && NF >= 8 && $NF ~ /^[0-9]+$/ {s += $(NF-5) + $(NF-2) + $(NF-1) + $NF} END {print s + 0}' "$work/report")
echo "errors: ${errors:-?}, items failed, lost, duplicated or misdelivered: $bad_items"
[ "${errors:-1}" = 0 ] && [ "$bad_items" = 0 ] && [ "$failed" = 0 ]
