#!/usr/bin/env bash
# Takes the client's screenshots in a real X window (Xvfb), one per scene, into screenshots/.
# Usage: scripts/screenshots.sh [scene ...]   (no scene: every scene)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -x "$build/tests/shots/velunor-shots" ] || { cmake --preset default && cmake --build --preset default; }
shots="$build/tests/shots/velunor-shots"
export VELUNOR_SERVER_BIN="$build/server/velunor-server"
export VELUNOR_CROWD_BIN="$build/crowd/velunor-crowd"
mkdir -p screenshots

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
    read -r -a scenes <<<"$("$shots" 2>&1 | sed -n 's/.*scenes: //p')"
fi
for scene in "${scenes[@]}"; do
    "$shots" "$scene" "screenshots/$scene.png" && echo "screenshots/$scene.png"
done
