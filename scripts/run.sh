#!/usr/bin/env bash
# Installs what is missing, builds, starts the local reference server, the media server and
# the demo crowd on loopback, then opens the client. The services stop when the client closes.
#   scripts/run.sh [--no-crowd] [--tls]
# --no-crowd: the demo members stay silent. --tls (or VELUNOR_TLS=1): the server speaks HTTPS
# only, with the local certificate of scripts/tls-local.sh, and the client and the crowd trust
# the local authority.
set -euo pipefail
cd "$(dirname "$0")/.."
crowd=1
for arg in "$@"; do
    case "$arg" in
    --no-crowd) crowd=0 ;;
    --tls) export VELUNOR_TLS=1 ;;
    *) echo "usage: $0 [--no-crowd] [--tls]" >&2; exit 2 ;;
    esac
done
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
client=()
if [ "${VELUNOR_TLS:-0}" = 1 ]; then
    # Made once here, before the services that read them start side by side.
    export VELUNOR_CA_FILE="${VELUNOR_CA_FILE:-$(scripts/tls-local.sh build)/ca.pem}"
    client=(--service-url https://127.0.0.1:8700/api/)
fi
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
for service in scripts/services/*.sh; do
    [ -x "$service" ] || continue
    [ "$crowd" = 1 ] || [ "$(basename "$service")" != crowd.sh ] || continue
    "$service" start build & pids+=($!)
done
build/client/velunor "${client[@]}"
