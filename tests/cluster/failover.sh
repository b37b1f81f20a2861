#!/usr/bin/env bash
# The cluster of scripts/cluster.sh: a server killed under one member's requests, then under a
# burst of members' writes.
#   failover.sh <source dir> <build dir>
set -euo pipefail
src="$1"; build="$2"
. "$(dirname "$0")/started.sh"
"$src/scripts/cluster-failover.sh" "$build" 30
