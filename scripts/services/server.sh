#!/usr/bin/env bash
# Runs the reference service server in the foreground until it is killed.
#   server.sh start <builddir>    (127.0.0.1:8700, SQLite and demo data under <builddir>/server-data)
# The demo members' credentials are printed at start.
# VELUNOR_TLS=1: HTTPS only, with VELUNOR_TLS_CERT and VELUNOR_TLS_KEY or else the local
# certificate of scripts/tls-local.sh (made if missing); SIGHUP reads them again.
set -euo pipefail
[ "${1:-}" = start ] && [ -n "${2:-}" ] || { echo "usage: $0 start <builddir>" >&2; exit 2; }
binary="$2/server/velunor-server"
[ -x "$binary" ] || { echo "server.sh: $binary is not built" >&2; exit 1; }
mkdir -p "$2/server-data"
tls=()
if [ "${VELUNOR_TLS:-0}" = 1 ]; then
  if [ -z "${VELUNOR_TLS_CERT:-}" ]; then
    local_tls=$("$(dirname "$0")/../tls-local.sh" "$2")
    VELUNOR_TLS_CERT=$local_tls/server.pem VELUNOR_TLS_KEY=$local_tls/server.key
  fi
  tls=(--tls-cert "$VELUNOR_TLS_CERT" --tls-key "${VELUNOR_TLS_KEY:?VELUNOR_TLS_KEY with VELUNOR_TLS_CERT}")
fi
exec "$binary" --listen 127.0.0.1 --port 8700 --data "$2/server-data" --demo "${tls[@]}"
