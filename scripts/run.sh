#!/usr/bin/env bash
# Installs what is missing, builds, starts the local reference server, the media server and
# the demo crowd on loopback, then opens the client. The services stop when the client closes.
#   scripts/run.sh [--no-crowd]    (--no-crowd: the demo members stay silent)
set -euo pipefail
cd "$(dirname "$0")/.."
crowd=1
for arg in "$@"; do
    case "$arg" in
    --no-crowd) crowd=0 ;;
    *) echo "usage: $0 [--no-crowd]" >&2; exit 2 ;;
    esac
done
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
for service in scripts/services/*.sh; do
    [ -x "$service" ] || continue
    [ "$crowd" = 1 ] || [ "$(basename "$service")" != crowd.sh ] || continue
    "$service" start build & pids+=($!)
done
build/client/velunor
