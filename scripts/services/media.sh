#!/usr/bin/env bash
# Runs the local media server in the foreground until it is killed.
#   media.sh start <builddir> [port]    (port 1935 by default, always on 127.0.0.1)
# Its configuration, pid file and logs live in <builddir>/media-server[-<port>].
set -euo pipefail
[ "${1:-}" = start ] && [ -n "${2:-}" ] || { echo "usage: $0 start <builddir> [port]" >&2; exit 2; }
port=${3:-1935}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$2"
prefix=$(cd "$2" && pwd)/media-server
[ "$port" = 1935 ] || prefix=$prefix-$port
mkdir -p "$prefix/logs"
sed -e "s#@PREFIX@#$prefix#g" -e "s#@PORT@#$port#g" "$here/media-nginx.conf.in" >"$prefix/nginx.conf"
# exec keeps the pid: whoever started this script stops the server by that pid.
exec nginx -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/logs/error.log"
