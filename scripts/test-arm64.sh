#!/usr/bin/env bash
# The client cross-built for 64-bit ARM (Linux phones) into build-arm64/, with the server and the
# crowd, and the client's own tests (label arm64) run under user-mode qemu. scripts/test.sh
# runs it after the native tests; it prints the time of each stage.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps-arm64.sh

timed() {
  local stage=$1 start=$SECONDS
  shift
  "$@"
  echo "arm64 $stage: $((SECONDS - start)) s"
}
timed configure cmake --preset arm64
# What the tests and a phone need; benchmarks and the native-only tests stay unbuilt.
timed build cmake --build --preset arm64 --target velunor velunor-server velunor-crowd \
  velunor_arm64_tests

for program in client/velunor server/velunor-server crowd/velunor-crowd; do
  kind=$(file -b "build-arm64/$program")
  if [[ $kind != *"ARM aarch64"* ]]; then
    echo "build-arm64/$program is not an arm64 program: $kind" >&2
    exit 1
  fi
done

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
timed tests scripts/ctest-twice.sh build-arm64/test-runs --preset arm64 -j "$jobs"
