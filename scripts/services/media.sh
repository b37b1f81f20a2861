#!/usr/bin/env bash
# Runs the local media server in the foreground until it is killed.
#   media.sh start <builddir> [port] [service]
# port: 1935 by default, always on 127.0.0.1. service: host:port of the reference server that
# decides who may publish and play, 127.0.0.1:8700 by default (server.sh's).
#   media.sh edge <builddir> <port> <origin> <service> <keyfile>
# An edge: serves the streams of the origin (host:port) to its own viewers, each asked about at
# the service; it pulls from the origin with the key in <keyfile>, the file the reference
# server is given as --media-relay-key-file.
# Its configuration, pid file and logs live in <builddir>/media-server[-<port>] (an edge's in
# <builddir>/media-edge-<port>).
set -euo pipefail
usage() { echo "usage: $0 start <builddir> [port] [service] | edge <builddir> <port> <origin> <service> <keyfile>" >&2; exit 2; }
mode=${1:-}
[ "$mode" = start ] || [ "$mode" = edge ] || usage
[ -n "${2:-}" ] || usage
port=${3:-1935}
service=${4:-127.0.0.1:8700}
[ "$mode" = edge ] && { origin=${4:-}; service=${5:-}; keyfile=${6:-}; [ -n "$keyfile" ] || usage; }
hostport='^[A-Za-z0-9.-]+:[0-9]+$'
[[ "$port" =~ ^[0-9]+$ ]] || { echo "media.sh: bad port $port" >&2; exit 2; }
[[ "$service" =~ $hostport ]] || { echo "media.sh: bad service $service" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$2"
if [ "$mode" = start ]; then
  prefix=$(cd "$2" && pwd)/media-server
  [ "$port" = 1935 ] || prefix=$prefix-$port
  mkdir -p "$prefix/logs"
  sed -e "s#@PREFIX@#$prefix#g" -e "s#@PORT@#$port#g" -e "s#@SERVICE@#$service#g" \
      "$here/media-nginx.conf.in" >"$prefix/nginx.conf"
else
  [[ "$origin" =~ $hostport ]] || { echo "media.sh: bad origin $origin" >&2; exit 2; }
  key=$(tr -d '[:space:]' <"$keyfile")
  [[ "$key" =~ ^[A-Za-z0-9]{32,}$ ]] || { echo "media.sh: $keyfile wants 32 letters or digits" >&2; exit 2; }
  prefix=$(cd "$2" && pwd)/media-edge-$port
  mkdir -p "$prefix/logs"
  # The configuration holds the key: readable by this user only.
  (umask 077; sed -e "s#@PREFIX@#$prefix#g" -e "s#@PORT@#$port#g" -e "s#@SERVICE@#$service#g" \
      -e "s#@ORIGIN@#$origin#g" -e "s#@RELAY_KEY@#$key#g" \
      "$here/media-edge-nginx.conf.in" >"$prefix/nginx.conf")
fi
# MEDIA_TLS_PORT=<port>: rtmps:// there too, TLS 1.2+ ended by nginx's stream module and
# passed on in clear to the RTMP port on loopback; certificate and key from MEDIA_TLS_CERT and
# MEDIA_TLS_KEY, or the local ones of scripts/tls-local.sh. MEDIA_TLS_HOST: the address it
# listens on, 127.0.0.1 by default.
if [ -n "${MEDIA_TLS_PORT:-}" ]; then
  [[ "$MEDIA_TLS_PORT" =~ ^[0-9]+$ ]] || { echo "media.sh: bad TLS port $MEDIA_TLS_PORT" >&2; exit 2; }
  tls_host=${MEDIA_TLS_HOST:-127.0.0.1}
  [[ "$tls_host" =~ ^[0-9]+(\.[0-9]+){3}$ ]] || { echo "media.sh: bad TLS host $tls_host" >&2; exit 2; }
  if [ -z "${MEDIA_TLS_CERT:-}" ]; then
    tls=$("$here/../tls-local.sh" "$2")
    MEDIA_TLS_CERT=$tls/server.pem MEDIA_TLS_KEY=$tls/server.key
  fi
  conf=$(printf 'load_module /usr/lib/nginx/modules/ngx_stream_module.so;\n'; cat "$prefix/nginx.conf")
  cat >"$prefix/nginx.conf" <<CONF
$conf
stream {
    server {
        listen $tls_host:$MEDIA_TLS_PORT ssl;
        ssl_certificate $MEDIA_TLS_CERT;
        ssl_certificate_key ${MEDIA_TLS_KEY:?MEDIA_TLS_KEY with MEDIA_TLS_CERT};
        ssl_protocols TLSv1.2 TLSv1.3;
        ssl_ciphers ECDHE+AESGCM:ECDHE+CHACHA20;
        proxy_pass 127.0.0.1:$port;
    }
}
CONF
fi
# exec keeps the pid: whoever started this script stops the server by that pid.
exec nginx -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/logs/error.log"
