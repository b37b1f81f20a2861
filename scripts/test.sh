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
status=0
scripts/ctest-twice.sh build/test-runs --preset default -j "$jobs" "$@" || status=$?
# Then the client cross-built for arm64, its own tests under qemu (VELUNOR_ARM64=0 skips it).
if [ "${VELUNOR_ARM64:-1}" != 0 ]; then
  scripts/test-arm64.sh || status=$?
fi
exit "$status"
