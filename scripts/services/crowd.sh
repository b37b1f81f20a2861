#!/usr/bin/env bash
# Runs the demo crowd in the foreground until it is killed: the demo members that the local
# server seeds sign in, answer, accept duos, stream a synthetic camera and write back.
#   crowd.sh start <builddir>    (the server of server.sh, its credentials under <builddir>/server-data)
# It waits for the server and its credentials file; on SIGTERM the members sign out.
# VELUNOR_TLS=1: over HTTPS, trusting VELUNOR_CA_FILE or else the local authority of tls-local.sh.
set -euo pipefail
[ "${1:-}" = start ] && [ -n "${2:-}" ] || { echo "usage: $0 start <builddir>" >&2; exit 2; }
binary="$2/crowd/velunor-crowd"
[ -x "$binary" ] || { echo "crowd.sh: $binary is not built" >&2; exit 1; }
service=()
if [ "${VELUNOR_TLS:-0}" = 1 ]; then
  export VELUNOR_CA_FILE="${VELUNOR_CA_FILE:-$(cd "$2" && pwd)/tls/ca.pem}"
  service=(--service https://127.0.0.1:8700/api/)
fi
# exec keeps the pid: whoever started this script stops the crowd by that pid.
exec "$binary" --credentials "$2/server-data/demo-credentials.txt" "${service[@]}"
