#!/usr/bin/env bash
# Checks, on a cluster started by cluster.sh, that a member carries on through the load balancer
# when one server process is killed (SIGKILL) and started again: heartbeats, the lobby and room
# messages (each with its request id, a failed one retried once with the same id) every 0.2 s.
# Then a burst: $BURST_MEMBERS (12) members each send room messages back to back over one
# connection, never retried by them, and server 1 is killed under them: those it had in hand
# must be sent again by the load balancer, so every one is answered and stored once.
# Prints the counts; fails on a lost or duplicated write or an error after the retry.
#   cluster-failover.sh <builddir> [rounds]
set -euo pipefail
build="${1:?usage: $0 <builddir> [rounds]}"; rounds="${2:-60}"
state="${CLUSTER_STATE:-$(cd "$build" && pwd)/cluster}"
base="${CLUSTER_PORT:-8800}"; url="http://127.0.0.1:$base/api"
pseudo="Essai$RANDOM$RANDOM"
post() { # path token key [fields...] -> prints status
  local path=$1 token=$2 key=$3; shift 3
  local args=(-s -o /dev/null -w '%{http_code}' -m 5 -X POST "$url/$path")
  [ -n "$token" ] && args+=(-H "Authorization: Bearer $token")
  [ -n "$key" ] && args+=(-H "Idempotency-Key: $key")
  for f in "$@"; do args+=(--data-urlencode "$f"); done
  curl "${args[@]}" || true
}
sign_up() { # pseudo -> prints the token
  curl -s -m 5 -X POST "$url/insertioninscrits" --data-urlencode "pseudo=$1" \
    -d 'passe=secret1&genre=1&cherche=2&annee=1990&codepostal=35000&ville=Rennes&indice=0' \
    --data-urlencode 'nomregion=Bretagne' | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p'
}
psql_count() { "$(dirname "$0")/cluster.sh" sql "$build" "$1"; } # query -> prints the number
token=$(sign_up "$pseudo")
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
stored=$(psql_count "SELECT count(*) FROM room_messages r JOIN members m ON m.id = r.member_id WHERE m.pseudo = '$pseudo'")
echo "requests: $((rounds * 3)), retried once: $retried, errors after retry: $errors, writes sent: $sent, stored: $stored"
[ "$errors" = 0 ] && [ "$stored" = "$sent" ] || exit 1

# The burst: one curl a member, its requests one after the other on one kept connection.
members="${BURST_MEMBERS:-12}"; each="${BURST_EACH:-400}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
for m in $(seq "$members"); do
  t=$(sign_up "${pseudo}R$m")
  [ -n "$t" ] || { echo "cluster-failover: sign-up of burst member $m failed" >&2; exit 1; }
  post insertionpseudodanschatroom "$t" "room-$pseudo-$m" >/dev/null
  for i in $(seq "$each"); do
    [ "$i" = 1 ] || echo next
    printf 'url = "%s"\nheader = "Authorization: Bearer %s"\nheader = "Idempotency-Key: burst-%s-%s-%s"\n' \
      "$url/jenvoimonmessage" "$t" "$pseudo" "$m" "$i"
    printf 'data-urlencode = "message=rafale %s %s"\noutput = "/dev/null"\nwrite-out = "%%{http_code}\\n"\nmax-time = 10\n' "$m" "$i"
  done >"$work/$m.curl"
done
for m in $(seq "$members"); do curl -s -K "$work/$m.curl" >"$work/$m.codes" & done
sleep "${BURST_KILL_AFTER:-0.4}"
kill -9 "$(cat "$state/server1.pid")"; echo "burst: server 1 killed"
wait
"$(dirname "$0")/cluster.sh" restart-server "$build" 1
answered=$(cat "$work"/*.codes | grep -c '^200$' || true)
failed=$(cat "$work"/*.codes | grep -vc '^200$' || true)
burst_stored=$(psql_count "SELECT count(*) FROM room_messages r JOIN members m ON m.id = r.member_id WHERE m.pseudo LIKE '${pseudo}R%'")
burst_distinct=$(psql_count "SELECT count(DISTINCT (r.member_id, r.body)) FROM room_messages r JOIN members m ON m.id = r.member_id WHERE m.pseudo LIKE '${pseudo}R%'")
echo "burst: $((members * each)) writes, answered 200: $answered, failed: $failed, stored: $burst_stored, distinct: $burst_distinct"
[ "$failed" = 0 ] || { echo "burst: failures by member and status:"; grep -vc '^200$' "$work"/*.codes | sed 's|.*/||'; cat "$work"/*.codes | grep -v '^200$' | sort | uniq -c; }
[ "$answered" = $((members * each)) ] && [ "$burst_stored" = $((members * each)) ] && [ "$burst_distinct" = "$burst_stored" ]
