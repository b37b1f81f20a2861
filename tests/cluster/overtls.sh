#!/usr/bin/env bash
# The whole local stack over TLS (HAProxy's HTTPS, the media server's rtmps://) with two
# members' clients (tst_overtls) while tcpdump captures the balancer's and the media server's
# public ports on loopback; then the capture must hold none of the passwords, tokens or texts
# they sent, nor any RTMP command in clear. The legs behind the TLS ends (HAProxy to the servers,
# nginx's TLS listener to its RTMP port) stay in clear on loopback: captured too, they show that
# the search finds what is there.
#   overtls.sh <source dir> <build dir> <tst_overtls>
set -euo pipefail
src="$1"; build="$2"; driver="$3"
for tool in tcpdump nginx; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done
[ -f /usr/lib/nginx/modules/ngx_stream_module.so ] || { echo "no nginx stream module"; exit 77; }
export CLUSTER_TLS=1 CLUSTER_SERVER_ARGS="--pwhash min"
pids=()
. "$(dirname "$0")/started.sh"
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  "$src/scripts/cluster.sh" stop "$build" >/dev/null; rm -rf "$CLUSTER_STATE"' EXIT
rtmp=$((base + 50)); tls=$((base + 51)) # in the block of ports started.sh claimed
# The media server asks one of the cluster's servers, on loopback behind the balancer.
MEDIA_TLS_CERT="$build/tls/server.pem" MEDIA_TLS_KEY="$build/tls/server.key" MEDIA_TLS_PORT=$tls \
  "$src/scripts/services/media.sh" start "$CLUSTER_STATE" $rtmp 127.0.0.1:$((base + 1)) \
  >"$CLUSTER_STATE/media.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do free $rtmp || free $tls || break; sleep 0.1; done
if free $rtmp || free $tls; then echo "FAIL: the media server did not listen"; cat "$CLUSTER_STATE/media.log"; exit 1; fi

all="$CLUSTER_STATE/lo.pcap" capture="$CLUSTER_STATE/public.pcap" inner="$CLUSTER_STATE/inner.pcap"
public="tcp port $base or tcp port $tls"
behind="tcp port $rtmp or tcp portrange $((base + 1))-$((base + 3))"
tcpdump -i lo -U -s 0 -w "$all" "$public or $behind" 2>"$CLUSTER_STATE/tcpdump.log" &
pids+=($!)
for _ in $(seq 50); do grep -q listening "$CLUSTER_STATE/tcpdump.log" && break; sleep 0.1; done
secrets="$CLUSTER_STATE/overtls.secrets"
OVERTLS_SERVICE="https://127.0.0.1:$base/api/" OVERTLS_MEDIA="rtmps://127.0.0.1:$tls" \
  OVERTLS_SECRETS="$secrets" VELUNOR_CA_FILE="$build/tls/ca.pem" QT_QPA_PLATFORM=offscreen \
  "$driver" -silent || { echo "FAIL: the clients' run over TLS"; exit 1; }
sleep 0.5 # the last packets reach the file
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
tcpdump -r "$all" -w "$capture" "$public" 2>/dev/null
tcpdump -r "$all" -w "$inner" "$behind" 2>/dev/null

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# The capture saw both ports at work, and TLS records on each.
for port in $base $tls; do
  n=$(tcpdump -r "$capture" -nn "tcp port $port and greater 100" 2>/dev/null | wc -l)
  [ "$n" -gt 10 ] || fail "only $n packets with data on port $port"
  echo "port $port: $n packets with data"
done
# Loopback segments reach 64 KiB: a short secret is not split across two of them.
while IFS= read -r secret; do
  [ -n "$secret" ] || continue
  if grep -qaF -- "$secret" "$capture"; then fail "in clear: ${secret:0:6}…"; else echo "absent: ${secret:0:6}… (${#secret} characters)"; fi
  grep -qaF -- "$secret" "$inner" || fail "not seen behind the TLS ends either: ${secret:0:6}…"
done <"$secrets"
[ "$(grep -c . "$secrets")" -ge 7 ] || fail "fewer secrets than the run sends"
# RTMP in clear: the connect command that follows its handshake (AMF string "connect"), the
# application's name, the statuses and the stream's metadata.
for marker in '\x02\x00\x07connect' 'mivra/enregistrements' 'NetConnection' 'onMetaData'; do
  if grep -qaP -- "$marker" "$capture"; then fail "RTMP in clear: $marker"; else echo "absent: RTMP $marker"; fi
  grep -qaP -- "$marker" "$inner" || fail "not seen behind the TLS ends either: $marker"
done
echo "each of them is in clear behind the TLS ends (HAProxy to the servers, nginx's TLS to RTMP)"
exit "$failed"
