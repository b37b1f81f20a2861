# Sourced by the cluster tests (with $src and $build set): the cluster of scripts/cluster.sh on
# free loopback ports and a state folder of its own, stopped and removed when the test ends.
# Exits 77 (skipped) without HAProxy, Redis or PostgreSQL.
for tool in haproxy redis-server; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done
ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1 || { echo "no PostgreSQL"; exit 77; }
free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for _ in $(seq 50); do
  base=$((20000 + RANDOM % 120 * 100)) # below the ephemeral ports
  free "$base" && free $((base + 1)) && free $((base + 2)) && free $((base + 3)) \
    && free $((base + 10)) && free $((base + 11)) && free $((base + 21)) && free $((base + 22)) \
    && free $((base + 23)) && break
done
export CLUSTER_PORT="$base" CLUSTER_STATE; CLUSTER_STATE=$(mktemp -d)
trap '"$src/scripts/cluster.sh" stop "$build" >/dev/null; rm -rf "$CLUSTER_STATE"' EXIT
"$src/scripts/cluster.sh" start "$build" 2>&1 | grep -v 'ulimit-n\|FD limit' || true
