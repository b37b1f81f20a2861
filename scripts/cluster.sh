#!/usr/bin/env bash
# Several server processes on one machine, as they would run on several:
#   cluster.sh start <builddir>   HAProxy on 127.0.0.1:$CLUSTER_PORT (8800) in front of
#                                 $CLUSTER_SERVERS (3) velunor-server processes (8801-…, their
#                                 metrics and health answers on 8821-…) on one
#                                 PostgreSQL (8811) and one Redis (8810); state, logs and pids
#                                 under <builddir>/cluster ($CLUSTER_STATE if set)
#   cluster.sh stop <builddir>    ends what start started, by the pids it recorded
#   cluster.sh restart-server <builddir> N   starts server N (1-3) again after it was killed
#   cluster.sh sql <builddir> QUERY      runs QUERY on the service's database, as its administrator
#   cluster.sh redis <builddir> ARGS…    redis-cli ARGS… as the service's Redis user
# Redis lets in only the service's ACL user, PostgreSQL only with a password over TCP (SCRAM)
# and the administrator over the state folder's socket (peer); their passwords are drawn at the
# first start and kept under <state>/secrets, like the rest of the state its owner's only.
# CLUSTER_SERVER_ARGS adds options to every server; CLUSTER_HAPROXY_THREADS sets HAProxy's
# threads (4: more only contend with the servers on one machine); CLUSTER_SERVER_MAXCONN caps
# HAProxy's connections to each server (600); CLUSTER_PG_CONNECTIONS sets PostgreSQL's
# max_connections (400); CLUSTER_HAPROXY_LOG=<address:port> sends one request in a hundred to
# a syslog listener there, with HAProxy's timers (queue, connect, server's answer, total).
# CLUSTER_SERVER_CPUS="0 1 2" gives each server the CPUs of its turn (taskset lists: "0-1 2-3"
# …) as a machine of its own would be, and CLUSTER_OTHER_CPUS keeps HAProxy, PostgreSQL and
# Redis on others, for runs that compare one process with several on one machine;
# CLUSTER_SERVER_QUOTA=0.5 caps each server at that many cores (a CPU cgroup of its own, in
# 20 ms periods), a machine smaller than a core.
# CLUSTER_TLS=1 makes HAProxy take HTTPS only (TLS 1.2 and later, forward-secret AEAD ciphers),
# with the certificate of scripts/tls-local.sh (made if missing) or CLUSTER_TLS_CERT (chain and
# key in one file), and answer with Strict-Transport-Security; the servers behind stay in clear.
# Everything listens on loopback only. HAProxy reaches the servers from an address of its own
# ($balancer), the only one whose X-Forwarded-For they trust: a connection from 127.0.0.1, which
# every local process uses, is taken at its own address. (A local process could still bind
# $balancer: on one machine the address tells the balancer from the others only by convention.)
set -euo pipefail
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
cmd="${1:-}"; build="${2:-}"
[ -n "$cmd" ] && [ -n "$build" ] || { echo "usage: $0 start|stop|restart-server|sql|redis <builddir> [N|query|args]" >&2; exit 2; }
state="${CLUSTER_STATE:-$(cd "$build" && pwd)/cluster}"
base="${CLUSTER_PORT:-8800}"
redis_port=$((base + 10)); pg_port=$((base + 11))
metrics_port() { echo $((base + 20 + $1)); } # of server n, on loopback
servers=$(seq "${CLUSTER_SERVERS:-3}")
pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
pg_admin=$([ "$(id -u)" = 0 ] && echo postgres || id -un) # peer: the system user's own name
secrets="$state/secrets"
balancer=127.0.0.2
# A fresh password (hex) in `file`, readable by its owner only; kept if there is one.
new_secret() { [ -s "$1" ] || (umask 077 && od -An -N24 -tx1 /dev/urandom | tr -d ' \n' >"$1"); }
admin_sql() { as_pg "$pgbin/psql" -h "$state" -p "$pg_port" -U "$pg_admin" -v ON_ERROR_STOP=1 -qtA "$@"; }
others=() # the prefix that keeps HAProxy, PostgreSQL and Redis on CLUSTER_OTHER_CPUS
[ -z "${CLUSTER_OTHER_CPUS:-}" ] || others=(taskset -c "$CLUSTER_OTHER_CPUS")
# The CPUs of server n, if CLUSTER_SERVER_CPUS names them.
server_cpus() { local -a cpus=(${CLUSTER_SERVER_CPUS:-}); echo "${cpus[$(($1 - 1))]:-}"; }

start_server() {
  local n=$1 port=$((base + n))
  mkdir -p "$state/server$n"
  local cpus pin=()
  cpus=$(server_cpus "$n")
  [ -z "$cpus" ] || pin=(taskset -c "$cpus")
  "${pin[@]}" "$build/server/velunor-server" --listen 127.0.0.1 --port "$port" --data "$state/server$n" \
    --db postgres --pg "host=127.0.0.1 port=$pg_port dbname=velunor user=velunor passfile=$secrets/pg.passfile" \
    --redis "127.0.0.1:$redis_port" --redis-user velunor --redis-password-file "$secrets/redis.password" \
    --quiet --trusted-proxy "$balancer" --max-per-address 0 --metrics-listen "127.0.0.1:$(metrics_port "$n")" \
    ${CLUSTER_SERVER_ARGS:-} \
    >"$state/server$n.out" 2>"$state/server$n.log" &
  echo $! >"$state/server$n.pid"
  [ -z "${CLUSTER_SERVER_QUOTA:-}" ] || cap_cpu "$n" "$!"
  for _ in $(seq 100); do
    grep -q '^listening on' "$state/server$n.out" 2>/dev/null && return 0
    kill -0 "$(cat "$state/server$n.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "cluster.sh: server $n did not start, see $state/server$n.log" >&2; return 1
}

cpu_group() { echo "/sys/fs/cgroup/cpu/velunor-$base-server$1"; }
# Moves process `pid` (all its threads) into a CPU cgroup capped at CLUSTER_SERVER_QUOTA cores.
cap_cpu() {
  local group; group=$(cpu_group "$1")
  mkdir -p "$group"
  echo 20000 >"$group/cpu.cfs_period_us"
  awk -v q="$CLUSTER_SERVER_QUOTA" 'BEGIN { printf "%d\n", q * 20000 }' >"$group/cpu.cfs_quota_us"
  echo "$2" >"$group/cgroup.procs"
}

stop_pid() {
  local file=$1
  [ -f "$file" ] || return 0
  local pid; pid="$(cat "$file")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$file"
}

case "$cmd" in
start)
  [ -x "$build/server/velunor-server" ] || { echo "cluster.sh: $build/server/velunor-server is not built" >&2; exit 1; }
  if [ -d "$state/pg" ] && [ ! -s "$secrets/pg.passfile" ]; then
    echo "cluster.sh: $state was made without credentials; remove it first" >&2; exit 1
  fi
  mkdir -p "$state"; chmod 700 "$state"
  [ "$(id -u)" = 0 ] && chown postgres:postgres "$state"
  mkdir -p "$secrets"; chmod 700 "$secrets"
  new_secret "$secrets/redis.password"; new_secret "$secrets/pg.password"
  if [ ! -d "$state/pg" ]; then
    mkdir -p "$state/pg"; [ "$(id -u)" = 0 ] && chown postgres:postgres "$state/pg"
    # The superuser's password is drawn and thrown away: the administrator comes in by the
    # socket, which only the state's owner reaches. Through a pipe of the postgres user's own,
    # which initdb may open again as /dev/stdin.
    as_pg bash -c 'od -An -N24 -tx1 /dev/urandom | tr -d " \n" | "$1/initdb" -D "$2" \
      --auth-local=peer --auth-host=scram-sha-256 --pwfile=/dev/stdin -U "$3" -E UTF8 >/dev/null' \
      initdb "$pgbin" "$state/pg" "$pg_admin"
  fi
  as_pg "${others[@]}" "$pgbin/pg_ctl" -D "$state/pg" -l "$state/pg.log" -w \
    -o "-p $pg_port -k $state -c listen_addresses=127.0.0.1 -c max_connections=${CLUSTER_PG_CONNECTIONS:-400}" start >/dev/null
  if [ ! -s "$secrets/pg.passfile" ]; then
    # On stdin, never in a command line that every user sees.
    printf "CREATE ROLE velunor LOGIN PASSWORD '%s';\n" "$(cat "$secrets/pg.password")" | admin_sql -d postgres
    admin_sql -d postgres -c "CREATE DATABASE velunor OWNER velunor"
    (umask 077 && echo "127.0.0.1:*:velunor:velunor:$(cat "$secrets/pg.password")" >"$secrets/pg.passfile")
  fi
  # The ACL in a file of the owner's: the default user is off, the service's holds the hash of
  # its password.
  (umask 077 && printf 'user default off\nuser velunor on #%s ~* &* +@all\n' \
    "$(tr -d '\n' <"$secrets/redis.password" | sha256sum | cut -d' ' -f1)" >"$secrets/redis.conf")
  "${others[@]}" redis-server "$secrets/redis.conf" --bind 127.0.0.1 --port "$redis_port" --dir "$state" \
    --save "" --appendonly no --daemonize yes --pidfile "$state/redis.pid" --logfile "$state/redis.log"
  for _ in $(seq 50); do [ -s "$state/redis.pid" ] && break; sleep 0.1; done
  for n in $servers; do start_server "$n"; done
  # Every connection reaches the servers from HAProxy's address: it adds the member's to
  # X-Forwarded-For, which the servers trust from it alone, and caps connections itself.
  # Its log lines, when kept, are the usual HTTP ones ending with the request's id.
  id_log=""
  [ -n "${CLUSTER_HAPROXY_LOG:-}" ] && id_log='    log-format "%ci:%cp [%tr] %ft %b/%s %TR/%Tw/%Tc/%Tr/%Ta %ST %B %CC %CS %tsc %ac/%fc/%bc/%sc/%rc %sq/%bq %hr %hs %{+Q}r %ID"'
  tls_bind="" scheme=http
  if [ "${CLUSTER_TLS:-0}" = 1 ]; then
    cert="${CLUSTER_TLS_CERT:-$("$(dirname "$0")/tls-local.sh" "$build")/server-bundle.pem}"
    tls_bind=" ssl crt $cert alpn http/1.1" scheme=https
  fi
  {
    cat <<CFG
global
    ssl-default-bind-options ssl-min-ver TLSv1.2 no-tls-tickets
    ssl-default-bind-ciphers ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305
    ssl-default-bind-ciphersuites TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256
    # HAProxy reserves two descriptors a connection, but server connections are shared by
    # all members (a request carries its member's token) and capped per server, so 18,000
    # members fit in this machine's 20,000 descriptors.
    maxconn ${CLUSTER_MAXCONN:-18000}
    nbthread ${CLUSTER_HAPROXY_THREADS:-4}
    ulimit-n $(ulimit -n)
    no strict-limits
    # HAProxy stops keeping idle server connections for reuse once this share of its
    # descriptors is in use (20 % by default), and kills idle ones past the high ratio: with a
    # connection per member that is always the case, and every request opened (and the server
    # accepted) a new connection. The servers' connections are capped (maxconn below), so
    # keeping them all costs a bounded number of descriptors.
    tune.pool-low-fd-ratio 95
    tune.pool-high-fd-ratio 98
    # "show stat" and "show info" for whoever looks at a run: the queue, the connections.
    stats socket $state/haproxy.sock mode 600
${CLUSTER_HAPROXY_LOG:+    log $CLUSTER_HAPROXY_LOG len 2048 sample 1:100 local0}
defaults
${CLUSTER_HAPROXY_LOG:+    log global}
${CLUSTER_HAPROXY_LOG:+    option httplog}
    mode http
    timeout connect 1s
    timeout client 60s
    timeout server 60s
    # A request waits for a free server connection rather than failing.
    timeout queue 30s
    # A request that met a dead server (refused, or the connection closed with no answer: it
    # was killed with the request in hand) goes to another at once. Only requests with an
    # Idempotency-Key are sent again after reaching a server: an operation that writes answers
    # a resend with its first answer, applied once; the others read, or set a state again.
    retries 2
    option redispatch 1
    retry-on conn-failure empty-response
frontend velunor
    bind 127.0.0.1:$base$tls_bind
${tls_bind:+    http-response set-header Strict-Transport-Security \"max-age=31536000\"}
    maxconn ${CLUSTER_MAXCONN:-18000}
    option forwardfor
    # Each request's id goes to the servers (X-Request-Id, in their logs' request_id) and into
    # this log, so that a request can be followed from one to the other.
    unique-id-format %{+X}o%ci:%cp_%fi:%fp_%Ts_%rt:%pid
    unique-id-header X-Request-Id
$id_log
    default_backend servers
backend servers
    # A member's requests go to one process while it is up, so that his next poll there sees at
    # once what his own writes changed, and each process keeps the polls of its own members only;
    # requests without a token (sign-in, registration) are spread in turn. Weighted 100 (not 1),
    # each server holds a hundred times the points of the ring, so that members spread evenly,
    # and so do a dead server's over the others; none takes more than 1.5 times the average of
    # requests in hand (the rest go on to the next server of the ring).
    balance hdr(Authorization)
    hash-type consistent
    hash-balance-factor 150
    http-reuse always
    # From an address of its own, which the servers trust alone.
    source $balancer
    http-request disable-l7-retry unless { req.hdr(idempotency-key) -m found }
    # Each server's readiness, on its metrics port: 503 while it drains or its stores do not
    # answer, and HAProxy sends it nothing new after two such answers.
    option httpchk GET /readyz
    http-check expect status 200
    default-server check inter 500 fall 2 rise 2 weight 100 maxconn ${CLUSTER_SERVER_MAXCONN:-600}
CFG
    for n in $servers; do echo "    server s$n 127.0.0.1:$((base + n)) check port $(metrics_port "$n")"; done
  } >"$state/haproxy.cfg"
  "${others[@]}" haproxy -D -p "$state/haproxy.pid" -f "$state/haproxy.cfg"
  echo "cluster on $scheme://127.0.0.1:$base/ (servers $((base + 1))-$((base + ${CLUSTER_SERVERS:-3})), redis $redis_port, postgres $pg_port)"
  ;;
restart-server)
  n="${3:?server number}"
  stop_pid "$state/server$n.pid"
  start_server "$n"
  ;;
stop)
  stop_pid "$state/haproxy.pid"
  for n in $(seq 9); do
    stop_pid "$state/server$n.pid"
    [ ! -d "$(cpu_group "$n")" ] || rmdir "$(cpu_group "$n")" 2>/dev/null || true
  done
  stop_pid "$state/redis.pid"
  [ -f "$state/pg/postmaster.pid" ] && as_pg "$pgbin/pg_ctl" -D "$state/pg" -m fast -w stop >/dev/null
  echo "cluster stopped"
  ;;
sql)
  admin_sql -d velunor -c "${3:?query}"
  ;;
redis)
  shift 2
  REDISCLI_AUTH="$(cat "$secrets/redis.password")" redis-cli -p "$redis_port" --user velunor --no-auth-warning "$@"
  ;;
*) echo "usage: $0 start|stop|restart-server|sql|redis <builddir> [N|query|args]" >&2; exit 2 ;;
esac
