#!/usr/bin/env bash
# The cluster of scripts/cluster.sh watched by a real Prometheus: it scrapes the three servers'
# metrics ports and finds them up with their request counts rising under a small load; then a
# server's /readyz answers 503 once the database is stopped, while /healthz still answers.
#   prometheus.sh <source dir> <build dir>
set -euo pipefail
src="$1"; build="$2"
command -v prometheus >/dev/null || { echo "no prometheus binary (Debian package prometheus)"; exit 77; }
export CLUSTER_SERVER_ARGS="--pwhash min"
. "$(dirname "$0")/started.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Prometheus on a free port of its own, with a temporary configuration and data folder.
prom_dir=$(mktemp -d)
prom_port=$((base + 60)) # in the block of ports started.sh claimed
cat >"$prom_dir/prometheus.yml" <<CFG
global:
  scrape_interval: 1s
  scrape_timeout: 1s
scrape_configs:
  - job_name: velunor
    static_configs:
      - targets: ['127.0.0.1:$((base + 21))', '127.0.0.1:$((base + 22))', '127.0.0.1:$((base + 23))']
CFG
prometheus --config.file="$prom_dir/prometheus.yml" --storage.tsdb.path="$prom_dir/data" \
  --web.listen-address="127.0.0.1:$prom_port" >"$prom_dir/log" 2>&1 &
prom_pid=$!
# Each step may fail (Prometheus already gone) without skipping the cluster's stop.
trap 'kill "$prom_pid" 2>/dev/null || true; wait "$prom_pid" 2>/dev/null || true; rm -rf "$prom_dir"
  "$src/scripts/cluster.sh" stop "$build" >/dev/null; rm -rf "$CLUSTER_STATE"' EXIT
query() { curl -s -m 5 "http://127.0.0.1:$prom_port/api/v1/query" --data-urlencode "query=$1"; }
# The query's single value, or nothing.
value() { query "$1" | python3 -c 'import json,sys; r=json.load(sys.stdin)["data"]["result"]; print(r[0]["value"][1] if r else "")' 2>/dev/null || true; }
load() { for _ in $(seq 30); do curl -s -o /dev/null -m 5 -X POST --data 'version=1' "http://127.0.0.1:$base/api/checkVersion"; done; }
total='sum(velunor_requests_total)'

for _ in $(seq 120); do
  curl -s -o /dev/null -m 2 "http://127.0.0.1:$prom_port/-/ready" && break
  kill -0 "$prom_pid" 2>/dev/null || break
  sleep 0.5
done
curl -s -o /dev/null -m 2 "http://127.0.0.1:$prom_port/-/ready" \
  || { echo "FAIL: Prometheus did not start:"; tail -20 "$prom_dir/log"; exit 1; }
up=""
for _ in $(seq 60); do
  up=$(value 'sum(up{job="velunor"})')
  [ "$up" = 3 ] && break
  sleep 0.5
done
[ "$up" = 3 ] || fail "Prometheus sees ${up:-no} targets up of 3: $(query up)"
load
sleep 2.5
before=$(value "$total")
load
after=""
for _ in $(seq 20); do
  sleep 0.5
  after=$(value "$total")
  python3 -c "import sys; sys.exit(0 if float('${after:-0}') >= float('${before:-0}') + 30 else 1)" && break
done
echo "velunor_requests_total over the cluster: ${before:-none} then ${after:-none}"
python3 -c "import sys; sys.exit(0 if float('${after:-0}') >= float('${before:-0}') + 30 else 1)" \
  || fail "velunor_requests_total did not rise by the 30 requests sent"

# The gauges read from PostgreSQL and Redis at scrape time are there for every server.
for gauge in velunor_members_present velunor_room_members velunor_duos; do
  n=$(value "count($gauge)")
  [ "$n" = 3 ] || fail "$gauge from ${n:-no} servers of 3"
done

# The database stopped: readiness fails, liveness does not.
readyz() { curl -s -o /dev/null -w '%{http_code}' -m 5 "http://127.0.0.1:$((base + 21))/$1"; }
[ "$(readyz readyz)" = 200 ] || fail "/readyz answered $(readyz readyz) before the database stopped"
pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
as_pg "$pgbin/pg_ctl" -D "$CLUSTER_STATE/pg" -m immediate -w stop >/dev/null
[ "$(readyz readyz)" = 503 ] || fail "/readyz answered $(readyz readyz) with the database stopped"
[ "$(readyz healthz)" = 200 ] || fail "/healthz answered $(readyz healthz) with the database stopped"
exit $failed
