#!/usr/bin/env bash
# Checks, on a cluster started by cluster.sh, that a member carries on through the load balancer
# when one server process is killed (SIGKILL) and started again: heartbeats, the lobby and room
# messages (each with its request id, a failed one retried once with the same id) every 0.2 s.
# Prints the counts; fails on a lost or duplicated write or an error after the retry.
#   cluster-failover.sh <builddir> [rounds]
set -euo pipefail
build="${1:?usage: $0 <builddir> [rounds]}"; rounds="${2:-60}"
state="$(cd "$build" && pwd)/cluster"
base="${CLUSTER_PORT:-8800}"; url="http://127.0.0.1:$base/api"
pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
pseudo="Essai$RANDOM$RANDOM"
post() { # path token key [fields...] -> prints status
  local path=$1 token=$2 key=$3; shift 3
  local args=(-s -o /dev/null -w '%{http_code}' -m 5 -X POST "$url/$path")
  [ -n "$token" ] && args+=(-H "Authorization: Bearer $token")
  [ -n "$key" ] && args+=(-H "Idempotency-Key: $key")
  for f in "$@"; do args+=(--data-urlencode "$f"); done
  curl "${args[@]}" || true
}
token=$(curl -s -m 5 -X POST "$url/insertioninscrits" --data-urlencode "pseudo=$pseudo" \
  -d 'passe=secret1&genre=1&cherche=2&annee=1990&codepostal=35000&ville=Rennes&indice=0' \
  --data-urlencode 'nomregion=Bretagne' | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
[ -n "$token" ] || { echo "cluster-failover: sign-up failed" >&2; exit 1; }
post insertionpseudodanschatroom "$token" "room-$pseudo" >/dev/null
errors=0; retried=0; sent=0
for i in $(seq "$rounds"); do
  [ "$i" = $((rounds / 3)) ] && { kill -9 "$(cat "$state/server1.pid")"; echo "round $i: server 1 killed"; }
  [ "$i" = $((2 * rounds / 3)) ] && { "$(dirname "$0")/cluster.sh" restart-server "$build" 1; echo "round $i: server 1 started again"; }
  for op in deconnexion dialoguedirect; do
    s=$(post "$op" "$token" "")
    [ "$s" = 200 ] || { s=$(post "$op" "$token" ""); retried=$((retried + 1)); }
    [ "$s" = 200 ] || errors=$((errors + 1))
  done
  key="msg-$pseudo-$i"; sent=$((sent + 1))
  s=$(post jenvoimonmessage "$token" "$key" "message=ligne $i")
  [ "$s" = 200 ] || { s=$(post jenvoimonmessage "$token" "$key" "message=ligne $i"); retried=$((retried + 1)); }
  [ "$s" = 200 ] || errors=$((errors + 1))
  sleep 0.2
done
stored=$(runuser -u postgres -- "$pgbin/psql" -h 127.0.0.1 -p $((base + 11)) -U postgres -d velunor -tAc \
  "SELECT count(*) FROM room_messages r JOIN members m ON m.id = r.member_id WHERE m.pseudo = '$pseudo'" 2>/dev/null \
  || "$pgbin/psql" -h 127.0.0.1 -p $((base + 11)) -U postgres -d velunor -tAc \
  "SELECT count(*) FROM room_messages r JOIN members m ON m.id = r.member_id WHERE m.pseudo = '$pseudo'")
echo "requests: $((rounds * 3)), retried once: $retried, errors after retry: $errors, writes sent: $sent, stored: $stored"
[ "$errors" = 0 ] && [ "$stored" = "$sent" ]
