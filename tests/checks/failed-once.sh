#!/usr/bin/env bash
# A test that fails once must show in the run and be kept; one that fails twice fails the run.
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
twice="$src/../../scripts/ctest-twice.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$src/flaky" -B "$work/a" >/dev/null
out=$("$twice" "$work/a/out" --test-dir "$work/a" 2>&1) || fail "a test that passed on its second run failed the run"
grep -q "failed once and passed when run again" <<<"$out" || fail "the run did not say a test failed once"
grep -q "  once (fail)" <<<"$out" || fail "the run did not name the test"
grep -q first-run-output-marker "$work/a/out/tests-failed-once.txt" || fail "the first output was not kept"
grep -q steady "$work/a/out/tests-failed-once.txt" && fail "a passing test was kept as failed"

cmake -S "$src/flaky" -B "$work/b" -DFLAKY_BOTH=ON >/dev/null
if "$twice" "$work/b/out" --test-dir "$work/b" >"$work/b.log" 2>&1; then
  fail "a test that failed twice passed the run"
fi
grep -q always-failing-marker "$work/b/out/tests-failed-once.txt" || fail "the twice-failed test was not kept"

rm -f "$work/a/once.seen"
"$twice" "$work/c" --test-dir "$work/a" -R steady >/dev/null 2>&1 || fail "a clean run failed"
[ ! -e "$work/c/tests-failed-once.txt" ] || fail "a clean run kept a failure file"
echo "failed-once: all cases held"
