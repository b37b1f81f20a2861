#!/usr/bin/env bash
# Two cluster tests that draw the same block of ports, free to both: the second must
# take another; a block is free again once the shell that claimed it has ended.
#   blockclaims.sh
set -euo pipefail
. "$(dirname "$0")/portblock.sh"
PORT_BLOCK_LOCKS=$(mktemp -d) # apart from the cluster tests running beside
trap 'rm -rf "$PORT_BLOCK_LOCKS"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
drawn() { RANDOM=4242; claim_port_block && echo "$base"; }

held=$(drawn) # claimed, then released as its shell ends
RANDOM=4242
claim_port_block || fail "no block at all"
[ "$base" = "$held" ] || fail "block $held still held after its shell ended (got $base)"
beside=$(drawn)
[ -n "$beside" ] || fail "no second block"
[ "$beside" != "$base" ] || fail "block $base claimed twice"
exit "$failed"
