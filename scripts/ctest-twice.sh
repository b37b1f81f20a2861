#!/usr/bin/env bash
# Runs ctest; the tests that failed run once more, alone. A test that fails again fails the run.
# One that passes the second time is not hidden: the run lists it with its first output, and
# keeps both in OUTDIR/tests-failed-once.txt (a finding to trace, never noise).
# Usage: scripts/ctest-twice.sh OUTDIR [ctest arguments…]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
shift
junit="$out/first-run.xml"
kept="$out/tests-failed-once.txt"
rm -f "$kept" "$junit"

ctest "$@" --output-junit "$junit" && exit 0

python3 "$here/failed-tests.py" "$junit" >"$kept"
echo
echo "=== Tests that failed on their first run (kept in $kept) ==="
python3 "$here/failed-tests.py" --names "$junit"
echo "=== Running them once more ==="
ctest "$@" --rerun-failed --parallel 1
rc=$?
echo
if [ "$rc" -eq 0 ]; then
  echo "=== These failed once and passed when run again; their first output is in $kept ==="
  python3 "$here/failed-tests.py" --names "$junit"
  {
    echo
    echo "Passed when run again."
  } >>"$kept"
else
  echo "=== Failed twice: the run fails ==="
fi
exit "$rc"
