#!/usr/bin/env bash
# The media layer on a 1 Mbit/s link: bench_media --bed in the bad-network bed with its media
# server, the publisher and the player in the client's namespace.
#   bench/media/badlink.sh <builddir> [--seconds N] [--rate KBIT] [--now-only]
set -euo pipefail
[ -n "${1:-}" ] || { echo "usage: $0 <builddir> [bench_media --bed options]" >&2; exit 2; }
build="$(cd "$1" && pwd)"
shift
here="$(cd "$(dirname "$0")" && pwd)"
BADNET_MEDIA=1 exec "$here/../../scripts/badnet.sh" run "$build" \
  env QT_QPA_PLATFORM=offscreen "$build/bench/media/bench_media" --bed --seconds 40 "$@"
