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
pending=$(mktemp)
trap 'rm -f "$log" "$pending"' EXIT
sources="^$root/(client|server|crowd|common|bench|tests)/"
# Units unchanged since a check that found nothing are not checked again (VELUNOR_TIDY_CACHE=0
# checks every one).
if [ "${VELUNOR_TIDY_CACHE:-1}" = 1 ]; then
  # A cache that cannot answer must not pass the check: it fails instead.
  list=$(python3 "$root/scripts/tidy-cache.py" stale "$root" "$build" "$sources" "$pending") || {
    echo "clang-tidy: the cache could not tell which units changed"
    exit 1
  }
  mapfile -t stale < <([ -z "$list" ] || printf '%s\n' "$list")
  if [ "${#stale[@]}" -eq 0 ]; then
    echo "clang-tidy: no findings"
    exit 0
  fi
  sources="^($(printf '%s\n' "${stale[@]}" | sed 's/[][\.^$*+?(){}|]/\\&/g' | paste -sd'|'))\$"
fi
"$tidy" -p "$build" -j "$(nproc)" -quiet "$sources" >"$log" 2>&1
rc=$?
# Strip colours; keep one line per warning, in the project's files only.
found=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error):' \
  | grep -v "^$build/" | sort -u)
if [ -n "$found" ]; then
  echo "$found"
  echo "clang-tidy: $(wc -l <<<"$found") findings"
  exit 1
fi
if [ "$rc" -ne 0 ]; then
  tail -20 "$log"
  echo "clang-tidy: the run failed ($rc)"
  exit 1
fi
[ -s "$pending" ] && python3 "$root/scripts/tidy-cache.py" clean "$pending"
echo "clang-tidy: no findings in $(grep -c '"file"' "$build/compile_commands.json") compiled files"
