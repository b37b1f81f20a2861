#!/usr/bin/env bash
# A bad network between a client and the servers, for tests on slow, lossy and cut links.
#
#   badnet.sh up                    two namespaces joined by a link, 10.77.0.1 (servers) and
#                                   10.77.0.2 (client)
#   badnet.sh down                  removes them, their taps, switches and rules
#   badnet.sh set delay=MS jitter=MS loss=PCT
#                                   round trip MS +- jitter MS (half of each per way, in order),
#                                   PCT % of the packets dropped each way; any subset
#   badnet.sh cut | restore         every packet of the link dropped, then let through again
#   badnet.sh move-address          the client's address replaced by the next one (a handover)
#   badnet.sh serve <builddir>      the reference server behind HTTPS on 10.77.0.1:443, with a
#                                   certificate of the local authority (scripts/tls-local.sh)
#   badnet.sh media <builddir>      the media server (scripts/services/media.sh) in the servers'
#                                   namespace, rtmps:// on 10.77.0.1 (certificate of the local
#                                   authority), asking the served service; after serve
#   badnet.sh server-exec CMD...    runs CMD in the servers' namespace (a media server...)
#   badnet.sh client-exec CMD...    runs CMD in the client's namespace
#   badnet.sh run <builddir> CMD... up, serve, CMD in the client's namespace, down on any exit;
#                                   with BADNET_MEDIA=1 the media server too, its address handed
#                                   to CMD as BADNET_MEDIA_URL
#
# BADNET_ID names one bed, so that beds run side by side; every command of one bed must see the
# same one ("0" by default; `run` draws its own and hands it to CMD). The loss and cuts are nftables rules of
# the client's namespace, the delay a wirefilter between two vde switches on tap devices (this
# kernel has no netem). Nothing outside the bed's own namespaces is touched. Exit code 77: the
# kernel refuses network namespaces (the test is then skipped).
set -euo pipefail

if [ "${1:-}" = run ] && [ -z "${BADNET_ID:-}" ]; then
  BADNET_ID="r$$"
fi
id="${BADNET_ID:-0}"
state="/tmp/velunor-badnet.$id"
client="vbn$id-c"
servers="vbn$id-s"
net=10.77.0
here="$(cd "$(dirname "$0")" && pwd)"

die() {
  echo "badnet: $*" >&2
  exit 1
}

# Sends one command to the wirefilter's management socket; fails unless it answers success.
wirefilter_cmd() {
  python3 - "$state/wirefilter.mgmt" "$*" <<'EOF'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.settimeout(2)
def until_prompt():
    out = b""
    while not out.endswith(b"$ "):
        out += s.recv(4096)
    return out.decode()
until_prompt()
s.sendall(sys.argv[2].encode() + b"\n")
answer = until_prompt()
sys.exit(0 if "1000 Success" in answer else 1)
EOF
}

up() {
  [ -d "$state" ] && die "bed $id is already up ($state)"
  command -v nft >/dev/null && command -v vde_switch >/dev/null && command -v wirefilter >/dev/null ||
    die "nftables and vde2 are missing: run scripts/install-deps.sh"
  if ! ip netns add "$client" 2>"/tmp/velunor-badnet.$id.err"; then
    echo "badnet: SKIP: the kernel refuses network namespaces: $(cat "/tmp/velunor-badnet.$id.err")" >&2
    rm -f "/tmp/velunor-badnet.$id.err"
    exit 77
  fi
  rm -f "/tmp/velunor-badnet.$id.err"
  mkdir -p "$state"
  ip netns add "$servers"
  local ns host
  for ns in "$client" "$servers"; do
    host=2
    [ "$ns" = "$servers" ] && host=1
    ip -n "$ns" link set lo up
    ip -n "$ns" tuntap add dev bn0 mode tap
    ip -n "$ns" addr add "$net.$host/24" dev bn0
    ip -n "$ns" link set bn0 up
    # Removing the first address must keep the one added after it (a handover).
    ip netns exec "$ns" sysctl -q -w net.ipv4.conf.bn0.promote_secondaries=1
    ip netns exec "$ns" vde_switch -s "$state/switch-$host" -t bn0 -d -p "$state/switch-$host.pid"
  done
  echo 2 >"$state/address"
  wirefilter -v "$state/switch-2:$state/switch-1" -M "$state/wirefilter.mgmt" \
    --daemon --pidfile "$state/wirefilter.pid"
  for _ in $(seq 50); do [ -S "$state/wirefilter.mgmt" ] && break; sleep 0.1; done
  # Only the link's interface: the client's own loopback stays perfect.
  ip netns exec "$client" nft -f - <<EOF
table inet badnet {
  chain loss_in { }
  chain loss_out { }
  chain cut { }
  chain input { type filter hook input priority 0; iifname "bn0" jump cut; iifname "bn0" jump loss_in; }
  chain output { type filter hook output priority 0; oifname "bn0" jump cut; oifname "bn0" jump loss_out; }
}
EOF
  echo "badnet: bed $id up: servers $net.1 ($servers), client $net.2 ($client)"
}

down() {
  local pid
  for pid in "$state"/*.pid; do
    [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null || true
  done
  ip netns del "$client" 2>/dev/null || true
  ip netns del "$servers" 2>/dev/null || true
  rm -rf "$state"
}

set_link() {
  local delay="" jitter=0 loss="" kv
  for kv in "$@"; do
    case "$kv" in
      delay=*) delay="${kv#delay=}" ;;
      jitter=*) jitter="${kv#jitter=}" ;;
      loss=*) loss="${kv#loss=}" ;;
      *) die "set takes delay=MS jitter=MS loss=PCT, not $kv" ;;
    esac
  done
  [[ "$delay$jitter$loss" =~ ^[0-9]*$ ]] || die "set takes whole numbers"
  if [ -n "$delay" ] || [ "$jitter" != 0 ]; then
    wirefilter_cmd delay "$((${delay:-0} / 2))+$((jitter / 2))" || die "the wirefilter refused the delay"
  fi
  if [ -n "$loss" ]; then
    local chain
    for chain in loss_in loss_out; do
      ip netns exec "$client" nft flush chain inet badnet "$chain"
      [ "$loss" -gt 0 ] && ip netns exec "$client" nft add rule inet badnet "$chain" numgen random mod 100 "<" "$loss" drop
    done
  fi
  return 0
}

move_address() {
  local old new
  old="$(cat "$state/address")"
  new=$((old + 1))
  ip -n "$client" addr add "$net.$new/24" dev bn0
  ip -n "$client" addr del "$net.$old/24" dev bn0
  echo "$new" >"$state/address"
  echo "badnet: client $net.$old -> $net.$new"
}

# The server on the servers' loopback, HAProxy in front of it on the link's address, telling
# the server the member's address (X-Forwarded-For from the trusted proxy).
serve() {
  local build="$1" tls binary port
  binary="$build/server/velunor-server"
  [ -x "$binary" ] || die "$binary is not built"
  tls="$("$here/tls-local.sh" "$build")"
  mkdir -p "$state/data"
  : >"$state/server.out" # before the server's own redirection, which comes in its fork
  ip netns exec "$servers" "$binary" --listen 127.0.0.1 --port 0 --data "$state/data" --quiet \
    --pwhash min --trusted-proxy 127.0.0.1 --public-url "https://$net.1/" >"$state/server.out" 2>"$state/server.err" &
  echo $! >"$state/server.pid"
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$state/server.out" || true)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || die "the server did not start: $(cat "$state/server.err")"
  # For a media server started beside it (server-exec), which asks the service at this port.
  echo "127.0.0.1:$port" >"$state/service-local"
  # Timeouts longer than any cut of a test: the link's faults are the client's to handle.
  cat >"$state/haproxy.cfg" <<EOF
global
    maxconn 512
    ssl-default-bind-options ssl-min-ver TLSv1.2
defaults
    mode http
    timeout connect 5s
    timeout client 120s
    timeout server 120s
    timeout http-keep-alive 120s
frontend service
    bind $net.1:443 ssl crt $tls/badnet-bundle.pem alpn http/1.1
    option forwardfor
    default_backend server
backend server
    server s1 127.0.0.1:$port
EOF
  ip netns exec "$servers" haproxy -q -D -p "$state/haproxy.pid" -f "$state/haproxy.cfg" ||
    die "haproxy did not start"
  echo "https://$net.1/api/" >"$state/service-url"
  echo "badnet: service https://$net.1/api/ (CA $tls/ca.pem)"
}

# A port nothing listens on in the servers' namespace, drawn by its kernel.
free_port() {
  ip netns exec "$servers" python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Listening: whether host:port accepts a connection in the servers' namespace.
listening() {
  ip netns exec "$servers" python3 -c 'import socket, sys; socket.create_connection((sys.argv[1], int(sys.argv[2])), 0.2)' "$1" "$2" 2>/dev/null
}

# The media server beside the service: RTMP on the servers' loopback, its TLS listener on the
# link's address, where the client reaches it (cleartext RTMP goes to the machine itself only).
media() {
  local build="$1" tls rtmp port
  [ -f "$state/service-local" ] || die "media wants the service: serve first"
  tls="$("$here/tls-local.sh" "$build")"
  rtmp="$(free_port)"
  port="$(free_port)"
  [ "$port" = "$rtmp" ] && port=$((rtmp + 1))
  # media.sh execs nginx in the foreground: this pid is the master's, which down stops.
  MEDIA_TLS_HOST="$net.1" MEDIA_TLS_PORT="$port" MEDIA_TLS_CERT="$tls/badnet.pem" MEDIA_TLS_KEY="$tls/badnet.key" \
    ip netns exec "$servers" "$here/services/media.sh" start "$state" "$rtmp" "$(cat "$state/service-local")" \
    >"$state/media.out" 2>&1 &
  echo $! >"$state/media.pid"
  for _ in $(seq 100); do
    listening 127.0.0.1 "$rtmp" && listening "$net.1" "$port" && break
    kill -0 "$(cat "$state/media.pid")" 2>/dev/null || die "the media server did not start: $(cat "$state/media.out")"
    sleep 0.1
  done
  listening "$net.1" "$port" || die "the media server does not listen on $net.1:$port"
  echo "rtmps://$net.1:$port" >"$state/media-url"
  echo "badnet: media rtmps://$net.1:$port"
}

# Beds of runs that were killed before their trap could run (a test runner's timeout).
sweep() {
  local dir owner
  for dir in /tmp/velunor-badnet.r*; do
    [ -d "$dir" ] || continue
    owner="${dir##*/velunor-badnet.r}"
    kill -0 "$owner" 2>/dev/null && continue
    BADNET_ID="r$owner" "$here/badnet.sh" down
  done
}

run() {
  local build="$1" rc=0
  shift
  sweep
  up || exit $?
  trap down EXIT
  trap 'exit 130' INT TERM
  serve "$build"
  [ "${BADNET_MEDIA:-0}" = 1 ] && media "$build"
  ip netns exec "$client" env BADNET_ID="$id" BADNET_SCRIPT="$here/badnet.sh" \
    BADNET_MEDIA_URL="$(cat "$state/media-url" 2>/dev/null || true)" \
    BADNET_SERVICE_URL="$(cat "$state/service-url")" BADNET_SERVICE_LOCAL="$(cat "$state/service-local")" \
    VELUNOR_CA_FILE="$("$here/tls-local.sh" "$build")/ca.pem" "$@" || rc=$?
  return "$rc"
}

command="${1:-}"
[ $# -gt 0 ] && shift
case "$command" in
  up) up ;;
  down) down ;;
  set) set_link "$@" ;;
  cut) ip netns exec "$client" nft add rule inet badnet cut drop ;;
  restore) ip netns exec "$client" nft flush chain inet badnet cut ;;
  move-address) move_address ;;
  serve) [ $# -eq 1 ] || die "usage: serve <builddir>"; serve "$1" ;;
  media) [ $# -eq 1 ] || die "usage: media <builddir>"; media "$1" ;;
  server-exec) ip netns exec "$servers" "$@" ;;
  client-exec) ip netns exec "$client" "$@" ;;
  run) [ $# -ge 2 ] || die "usage: run <builddir> CMD..."; run "$@" ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
