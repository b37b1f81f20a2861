#!/usr/bin/env bash
# Runs one libFuzzer harness for a while: run-fuzzer.sh HARNESS SEEDS WORKDIR SECONDS.
# Inputs that find new paths are kept in WORKDIR/corpus for the next run; an input that fails
# is written to WORKDIR/ as crash-… (or leak-…, timeout-…) and the test fails.
set -euo pipefail
harness=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
exec "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
