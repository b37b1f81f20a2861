#!/usr/bin/env bash
# Runs the reference service server in the foreground until it is killed.
#   server.sh start <builddir>    (127.0.0.1:8700, SQLite and demo data under <builddir>/server-data)
# The demo members' credentials are printed at start.
set -euo pipefail
[ "${1:-}" = start ] && [ -n "${2:-}" ] || { echo "usage: $0 start <builddir>" >&2; exit 2; }
binary="$2/server/velunor-server"
[ -x "$binary" ] || { echo "server.sh: $binary is not built" >&2; exit 1; }
mkdir -p "$2/server-data"
exec "$binary" --listen 127.0.0.1 --port 8700 --data "$2/server-data" --demo
