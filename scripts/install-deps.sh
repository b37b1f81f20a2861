#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Safe to run again: apt only installs what is missing.
set -euo pipefail

packages=(
  # toolchain
  cmake g++ pkg-config ninja-build clang-format clang-tidy python3 git
  # fuzzing (tests/fuzz): clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
  # Qt
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtqml-models
  qml6-module-qttest qml6-module-qtquick-shapes
  qml6-module-qtqml # its type data, which qmllint needs to resolve Connections, Qt.* enums
  qt6-multimedia-dev qml6-module-qtmultimedia
  qt6-httpserver-dev qt6-websockets-dev
  qt6-translations-l10n # Qt's own texts (dialogs) in French
  libqt6sql6-sqlite libqt6sql6-psql
  libgl1-mesa-dri
  # fonts: the embedded faces, and fontTools to name the bold one's family
  fonts-roboto python3-fonttools
  # server
  libsodium-dev sqlite3 libsqlite3-dev postgresql
  # the data export (ZIP) and the service's mail (SMTP), with a real SMTP server for its tests
  libzip-dev libcurl4-openssl-dev python3-aiosmtpd
  # the HTTP front (Boost.Beast and Asio, header-only) and its TLS
  libboost-dev libssl-dev
  # several processes: shared live state, the load balancer
  redis-server libhiredis-dev haproxy
  prometheus # the metrics' tests: promtool checks a scrape, a real Prometheus scrapes a cluster
  curl # the cluster scripts and tests talk HTTP through it
  # photo
  libexif-dev libjpeg62-turbo-dev libjpeg-turbo-progs imagemagick
  # media
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  librtmp-dev nginx libnginx-mod-rtmp libnginx-mod-stream ffmpeg
  linux-perf # profiles of the server under the load benchmark
  # desktop session pieces, screenshots
  dbus dbus-x11 xvfb x11-utils xdotool
  lintian appstream desktop-file-utils librsvg2-bin debootstrap systemd systemd-container # packages
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
