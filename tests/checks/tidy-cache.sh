#!/usr/bin/env bash
# The clang-tidy cache leaves a unit out only while nothing it is made of has changed: its
# source, a header it includes, its flags, the checks' configuration.
set -euo pipefail
cache=$(cd "$(dirname "$0")/../../scripts" && pwd)/tidy-cache.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$work/src" "$work/build"
echo 'Checks: modernize-use-nullptr' >"$work/src/.clang-tidy"
echo 'inline int answer() { return 42; }' >"$work/src/b.h"
printf '#include "b.h"\nint main() { return answer(); }\n' >"$work/src/a.cpp"
commands() {
  cat >"$work/build/compile_commands.json" <<JSON
[{"directory": "$work/build", "file": "$work/src/a.cpp",
  "command": "c++ $1 -I$work/src -o a.o -c $work/src/a.cpp"}]
JSON
}
stale() { python3 "$cache" stale "$work/src" "$work/build" "^$work/src/" "$work/pending" 2>/dev/null; }
expect() { # what: the stale list expected after a step
  local got
  got=$(stale)
  [ "$got" = "$2" ] || { echo "FAIL: $1: stale list '$got', expected '$2'"; exit 1; }
}
commands -O0
expect "never checked" "$work/src/a.cpp"
python3 "$cache" clean "$work/pending"
expect "checked clean" ""
echo 'inline int answer() { return 43; }' >"$work/src/b.h"
expect "a header changed" "$work/src/a.cpp"
python3 "$cache" clean "$work/pending"
commands -O2
expect "flags changed" "$work/src/a.cpp"
python3 "$cache" clean "$work/pending"
echo 'Checks: bugprone-*' >"$work/src/.clang-tidy"
expect "checks changed" "$work/src/a.cpp"
# Not recorded clean (a finding): still stale on the next run.
expect "not recorded" "$work/src/a.cpp"
echo "tidy cache: every change checked again"
