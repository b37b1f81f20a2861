#!/usr/bin/env bash
# The local certificates made by several tests at once on a fresh build (tls-local.sh): every
# run answers, and the set is whole and one: each leaf signed by the authority beside it and
# matching its key, each bundle the leaf, the authority and the leaf's key.
#   madeatonce.sh <tls-local.sh>
set -euo pipefail
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
certkey() { openssl x509 -in "$1" -noout -pubkey; }
ownkey() { openssl pkey -in "$1" -pubout; }
# Half of the fresh runs went wrong when each made its own files: a few rounds show it.
for round in 1 2 3 4 5 6; do
  build="$work/build$round"
  mkdir "$build"
  pids=()
  for _ in 1 2 3 4 5 6; do "$script" "$build" >/dev/null & pids+=($!); done
  for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a run failed"; done
  tls="$build/tls"
  for leaf in server renewed wrongname expired badnet; do
    [ "$leaf" = expired ] && continue # signed, but no longer valid
    openssl verify -CAfile "$tls/ca.pem" "$tls/$leaf.pem" >/dev/null 2>&1 \
      || fail "round $round: $leaf.pem not signed by ca.pem"
  done
  openssl verify -CAfile "$tls/unknown-ca.pem" "$tls/unknown.pem" >/dev/null 2>&1 \
    || fail "round $round: unknown.pem not signed by unknown-ca.pem"
  for leaf in server renewed wrongname expired unknown badnet; do
    [ "$(certkey "$tls/$leaf.pem")" = "$(ownkey "$tls/$leaf.key")" ] \
      || fail "round $round: $leaf.key is not the key of $leaf.pem"
  done
  for bundle in server badnet; do
    [ "$(cat "$tls/$bundle.pem" "$tls/ca.pem" "$tls/$bundle.key")" = "$(cat "$tls/$bundle-bundle.pem")" ] \
      || fail "round $round: $bundle-bundle.pem is not $bundle.pem, ca.pem and $bundle.key"
  done
done
exit "$failed"
