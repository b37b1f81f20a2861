#!/usr/bin/env bash
# clang-tidy over every C++ source of the project with the checks of .clang-tidy; fails on any
# warning in the project's own files (generated files under the build folder are left out).
#   scripts/check-tidy.sh [builddir]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14) || {
  echo "run-clang-tidy is not installed"
  exit 1
}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$tidy" -p "$build" -j "$(nproc)" -quiet \
  "^$root/(client|server|crowd|common|bench|tests)/" >"$log" 2>&1
# Strip colours; keep one line per warning, in the project's files only.
found=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error):' \
  | grep -v "^$build/" | sort -u)
if [ -n "$found" ]; then
  echo "$found"
  echo "clang-tidy: $(wc -l <<<"$found") findings"
  exit 1
fi
echo "clang-tidy: no findings in $(grep -c '"file"' "$build/compile_commands.json") compiled files"
