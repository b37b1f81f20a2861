#!/usr/bin/env bash
# The cluster behind HAProxy's TLS: reached over HTTPS with the local authority, with
# Strict-Transport-Security on the answer; refused without that authority, in clear, and below
# TLS 1.2.
#   tls.sh <source dir> <build dir>
set -euo pipefail
src="$1"; build="$2"
command -v curl >/dev/null || { echo "no curl"; exit 77; }
export CLUSTER_TLS=1 CLUSTER_SERVER_ARGS="--pwhash min"
. "$(dirname "$0")/started.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
url="https://127.0.0.1:$base/api/checkVersion"
ca="$build/tls/ca.pem"

headers=$(curl -sS --max-time 5 --cacert "$ca" -D - -o /dev/null -d version=1 "$url") || fail "HTTPS with the local CA"
[[ "$headers" == HTTP/1.1\ 200* ]] || fail "answer: ${headers%%$'\r'*}"
grep -qi '^strict-transport-security: max-age=' <<<"$headers" || fail "no Strict-Transport-Security"
# Each must fail: no trust in the authority, a name the certificate lacks, clear text, TLS 1.1.
checks=("--capath /nonexistent $url"
  "--cacert $ca --resolve elsewhere.invalid:$base:127.0.0.1 https://elsewhere.invalid:$base/api/checkVersion"
  "http://127.0.0.1:$base/api/checkVersion"
  "--cacert $ca --tlsv1.0 --tls-max 1.1 $url")
for args in "${checks[@]}"; do
  # shellcheck disable=SC2086
  code=$(curl -s --max-time 5 -o /dev/null -w '%{http_code}' -d version=1 $args) && [ "$code" != 000 ] \
    && fail "curl $args answered $code"
done
exit "$failed"
