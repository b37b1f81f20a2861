#!/usr/bin/env bash
# The cluster of scripts/cluster.sh under the crowd's load, its processes restarted one after
# the other: no error, no item lost or duplicated.
#   rolling.sh <source dir> <build dir>
set -euo pipefail
src="$1"; build="$2"
[ -x "$build/bench/server/velunor-crowd-bench" ] || { echo "no velunor-crowd-bench"; exit 77; }
export CLUSTER_SERVER_ARGS="--pwhash min"
. "$(dirname "$0")/started.sh"
# Items ten times as often as the load table's, so that a short run has some in hand.
LOAD_PACE=10 LOAD_ROOM_EVERY=10 "$src/scripts/cluster-rolling-restart.sh" "$build" 150 30
