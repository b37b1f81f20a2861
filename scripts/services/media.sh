#!/usr/bin/env bash
# Runs the local media server in the foreground until it is killed.
#   media.sh start <builddir> [port] [service]
# port: 1935 by default, always on 127.0.0.1. service: host:port of the reference server that
# decides who may publish and play, 127.0.0.1:8700 by default (server.sh's).
# Its configuration, pid file and logs live in <builddir>/media-server[-<port>].
set -euo pipefail
[ "${1:-}" = start ] && [ -n "${2:-}" ] || { echo "usage: $0 start <builddir> [port] [service]" >&2; exit 2; }
port=${3:-1935}
service=${4:-127.0.0.1:8700}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "media.sh: bad port $port" >&2; exit 2; }
[[ "$service" =~ ^[A-Za-z0-9.-]+:[0-9]+$ ]] || { echo "media.sh: bad service $service" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$2"
prefix=$(cd "$2" && pwd)/media-server
[ "$port" = 1935 ] || prefix=$prefix-$port
mkdir -p "$prefix/logs"
sed -e "s#@PREFIX@#$prefix#g" -e "s#@PORT@#$port#g" -e "s#@SERVICE@#$service#g" \
    "$here/media-nginx.conf.in" >"$prefix/nginx.conf"
# exec keeps the pid: whoever started this script stops the server by that pid.
exec nginx -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/logs/error.log"
