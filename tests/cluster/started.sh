# Sourced by the cluster tests (with $src and $build set): the cluster of scripts/cluster.sh on
# free loopback ports and a state folder of its own, stopped and removed when the test ends.
# Exits 77 (skipped) without HAProxy, Redis or PostgreSQL.
for tool in haproxy redis-server; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done
ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1 || { echo "no PostgreSQL"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/portblock.sh"
# The cluster's ports (scripts/cluster.sh), then the media server's and Prometheus's of some tests.
claim_port_block 0 1 2 3 10 11 21 22 23 50 51 60 || { echo "FAIL: no free block of ports"; exit 1; }
export CLUSTER_PORT="$base" CLUSTER_STATE; CLUSTER_STATE=$(mktemp -d)
trap '"$src/scripts/cluster.sh" stop "$build" >/dev/null; rm -rf "$CLUSTER_STATE"' EXIT
# A cluster that did not start fails the test at once, with what its parts logged.
if ! "$src/scripts/cluster.sh" start "$build" >"$CLUSTER_STATE/start.out" 2>&1; then
  grep -v 'ulimit-n\|FD limit' "$CLUSTER_STATE/start.out"
  for log in "$CLUSTER_STATE"/*.log; do echo "--- $log"; tail -20 "$log"; done
  echo "FAIL: the cluster did not start on $base"
  exit 1
fi
grep -v 'ulimit-n\|FD limit' "$CLUSTER_STATE/start.out" || true
