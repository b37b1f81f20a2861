#!/usr/bin/env bash
# Live video over rtmps:// through the TLS listener of scripts/services/media.sh, with FFmpeg
# verifying the certificate against the local authority: a stream published; and refused
# with an authority that did not sign it.
#   rtmps.sh <source dir> <build dir>
set -euo pipefail
src="$1"; build="$2"
for tool in nginx ffmpeg python3; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done
[ -f /usr/lib/nginx/modules/ngx_stream_module.so ] || { echo "no nginx stream module"; exit 77; }
ffmpeg -hide_banner -protocols 2>/dev/null | grep -qx ' *rtmps' || { echo "FFmpeg without rtmps"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Three ports the kernel hands out as free at once: numbers drawn by hand fell inside the range
# it gives outgoing connections, whose local ends a connect probe does not see.
read -r rtmp tls service < <(python3 -c '
import socket
held = [socket.socket() for _ in range(3)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
# A service that allows every stream: the rights are not what is tested here.
python3 -c '
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.send_response(200); self.send_header("Content-Length", "0"); self.end_headers()
    def log_message(self, *a): pass
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), H).serve_forever()' "$service" &
pids+=($!)
MEDIA_TLS_PORT=$tls "$src/scripts/services/media.sh" start "$work" $rtmp 127.0.0.1:$service >"$work/media.log" 2>&1 &
pids+=($!)
# The TLS listener may answer before the RTMP listener behind it or the service: a publish
# then meets a reset connection. Wait for all three.
# The media script makes the certificates first (keys drawn anew), which takes a while on a busy
# machine.
for _ in $(seq 600); do
  free $service || free $rtmp || free $tls || break
  sleep 0.1
done
if free $service || free $rtmp || free $tls; then
  echo "FAIL: the media server or the service did not listen within 60 s"
  cat "$work/media.log"
  exit 1
fi
ca="$work/tls/ca.pem" stray="$work/tls/unknown-ca.pem"
url="rtmps://127.0.0.1:$tls/mivra/enregistrements/essai?token=t"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# publish <ca file> [seconds]: a test picture for that long.
publish() {
  timeout 20 ffmpeg -hide_banner -loglevel error -re -f lavfi -i testsrc=size=160x120:rate=10 -t "${2:-1}" \
    -c:v libx264 -preset ultrafast -g 10 -f flv -tls_verify 1 -ca_file "$1" "$url"
}
publish "$ca" 2 || fail "publishing over rtmps with the local authority"
publish "$stray" 2>/dev/null && fail "published with a certificate from an untrusted authority"
exit "$failed"
