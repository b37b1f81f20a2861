#!/usr/bin/env bash
# The cluster of scripts/cluster.sh against those it must not trust: another user of the machine
# reaches none of the state without its credentials, and a member who writes his own
# X-Forwarded-For, through HAProxy or to a server directly, gets no fresh address per guess.
#   outsiders.sh <source dir> <build dir>
set -euo pipefail
src="$1"; build="$2"
export CLUSTER_SERVER_ARGS="--pwhash min"
. "$(dirname "$0")/started.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The state and the credentials are their owner's only.
for f in "$CLUSTER_STATE" "$CLUSTER_STATE/secrets" "$CLUSTER_STATE/secrets/redis.password" \
  "$CLUSTER_STATE/secrets/pg.passfile"; do
  mode=$(stat -c %a "$f" 2>/dev/null || echo missing)
  [ "$mode" = 700 ] || [ "$mode" = 600 ] || fail "$f: $mode"
done
# Redis and PostgreSQL want a password.
answer=$(redis-cli -p $((base + 10)) GET velunor:probe 2>&1 || true)
[[ "$answer" == *NOAUTH* ]] || fail "Redis answered without credentials: '$answer'"
for user in postgres velunor; do
  ! psql -w -h 127.0.0.1 -p $((base + 11)) -U "$user" -d velunor -c 'SELECT 1' >/dev/null 2>&1 \
    || fail "PostgreSQL let $user in without a password"
done
if [ "$(id -u)" = 0 ]; then
  ! runuser -u nobody -- psql -w -h "$CLUSTER_STATE" -p $((base + 11)) -U postgres -d velunor \
    -c 'SELECT 1' >/dev/null 2>&1 || fail "PostgreSQL let another system user in by its socket"
fi

# Sign-ins from one real address, each with a forged X-Forwarded-For of its own: how many were
# checked (answered 200) rather than held (429).
checked() { # count, local address, port, pseudonym ('' for a new one each time)
  local n=0 i status
  for i in $(seq "$1"); do
    status=$(curl -s -o /dev/null -w '%{http_code}' -m 5 --interface "$2" -X POST \
      -H "X-Forwarded-For: 198.51.100.$i" --data "pseudo=${4:-Inconnu$2x$3x$i}&passe=faux1" \
      "http://127.0.0.1:$3/api/loginpseudo")
    [ "$status" = 200 ] && n=$((n + 1))
  done
  echo "$n"
}
curl -s -o /dev/null -m 5 -X POST "http://127.0.0.1:$base/api/insertioninscrits" \
  --data 'pseudo=Lucie&passe=secret1&genre=2&cherche=1&annee=1990&codepostal=35000&ville=Rennes'
n=$(checked 20 127.0.0.3 "$base" Lucie)
[ "$n" -le 10 ] || fail "$n of 20 wrong passwords for one pseudonym checked through HAProxy"
n=$(checked 40 127.0.0.4 "$base")
[ "$n" -le 30 ] || fail "$n of 40 unknown pseudonyms from one address checked through HAProxy"
# 127.0.0.1 is any local process's, not the balancer's.
n=$(checked 40 127.0.0.1 $((base + 1)))
[ "$n" -le 30 ] || fail "$n of 40 unknown pseudonyms checked from a loopback peer"
[ "$failed" = 0 ] && echo "outsiders held off"
exit "$failed"
