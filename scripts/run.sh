#!/usr/bin/env bash
# Installs what is missing, builds, starts the local reference server and media server on
# loopback, then opens the client. The services stop when the client closes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
for service in scripts/services/*.sh; do
    [ -x "$service" ] || continue
    "$service" start build & pids+=($!)
done
build/client/velunor
