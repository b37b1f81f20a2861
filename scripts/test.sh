#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Services the tests need (reference server, media server, database) are started by the tests
# themselves on loopback and stopped when they end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
export QT_QPA_PLATFORM=offscreen
# Tests run side by side (each starts its servers on free ports of its own). Those that failed
# run once more, alone; a first failure stays listed and kept (build/test-runs).
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
scripts/ctest-twice.sh build/test-runs --preset default -j "$jobs" "$@"
