#!/usr/bin/env bash
# Usage: tls-local.sh <builddir>
# Makes a local certificate authority and the certificates signed by it in <builddir>/tls/:
#   ca.pem            the authority clients trust in development
#   server.pem/.key   127.0.0.1, localhost and ::1
#   renewed.pem/.key  the same names, another key and serial: a renewal of server.pem
#   wrongname.pem/.key  signed by the CA for another name only
#   expired.pem/.key  signed by the CA, already expired
#   unknown.pem/.key  for 127.0.0.1 but from an authority nobody trusts (unknown-ca.pem)
#   badnet.pem/.key   10.77.0.1, the servers' address in scripts/badnet.sh
# Keys are readable by their owner only. Existing files are kept: running it again changes nothing;
# runs at once wait for each other.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <builddir>" >&2; exit 2; }
dir="$(cd "$1" && pwd)/tls"
umask 077
mkdir -p "$dir"
chmod 700 "$dir"
cd "$dir"
# Tests side by side call this at once on a fresh build: one makes the files, the others wait
# for it and find them made (rather than each signing with an authority another replaces).
exec 9>"$dir/.lock"
flock 9

# A self-signed authority: ca_cert <name> <subject>
ca_cert() {
  [ -f "$1.pem" ] && return
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -subj "/CN=$2" -keyout "$1.key" -out "$1.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}

# A leaf signed by an authority: leaf <name> <ca> <subjectAltName> <days> [<start>]
leaf() {
  [ -f "$1.pem" ] && return
  local ext
  ext=$(mktemp)
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" >"$ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=${3#*:}" \
    -keyout "$1.key" -out "$1.csr" 2>/dev/null
  if [ -n "${5:-}" ]; then
    # An expired certificate needs a validity in the past, which only `openssl ca` sets.
    mkdir -p ca-db && : >ca-db/index && echo 01 >ca-db/serial
    printf '[ca]\ndefault_ca=d\n[d]\ndatabase=ca-db/index\nserial=ca-db/serial\nnew_certs_dir=ca-db\ndefault_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n' >ca-db/conf
    openssl ca -batch -config ca-db/conf -cert "$2.pem" -keyfile "$2.key" -in "$1.csr" -out "$1.pem" \
      -startdate "$5" -enddate "$4" -extfile "$ext" -notext 2>/dev/null
    rm -rf ca-db
  else
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days "$4" \
      -sha256 -extfile "$ext" -out "$1.pem" 2>/dev/null
  fi
  rm -f "$1.csr" "$ext" ./*.srl
}

ca_cert ca "velunor local CA"
ca_cert unknown-ca "unknown authority"
leaf server ca "DNS:localhost,IP:127.0.0.1,IP:::1" 825
leaf renewed ca "DNS:localhost,IP:127.0.0.1,IP:::1" 825
leaf wrongname ca "DNS:elsewhere.invalid" 825
leaf expired ca "DNS:localhost,IP:127.0.0.1,IP:::1" 20200102000000Z 20200101000000Z
leaf unknown unknown-ca "DNS:localhost,IP:127.0.0.1,IP:::1" 825
leaf badnet ca "IP:10.77.0.1" 825 # the servers' side of scripts/badnet.sh
# HAProxy and nginx's stream module take the chain and the key in one file.
[ -f server-bundle.pem ] || cat server.pem ca.pem server.key >server-bundle.pem
[ -f badnet-bundle.pem ] || cat badnet.pem ca.pem badnet.key >badnet-bundle.pem
chmod 600 ./*.key server-bundle.pem badnet-bundle.pem
chmod 644 ./*.pem
chmod 600 server-bundle.pem badnet-bundle.pem
echo "$dir"
