#!/usr/bin/env bash
# Installs what cross-building for 64-bit ARM (Linux phones) and running the client's tests under
# qemu need: the cross compiler, Debian's arm64 Qt and libraries beside the amd64 ones
# (multiarch), qemu-user. The build machine's Qt (scripts/install-deps.sh) runs the code
# generators. Safe to run again: it returns at once when everything is there.
#
# Multiarch keeps a library's amd64 and arm64 copies at one version (Multi-Arch: same), so the
# first install also brings the amd64 copies up to the mirror's point release.
set -euo pipefail

packages=(
  crossbuild-essential-arm64 qemu-user-static file ccache
  # Qt, with the QML modules the client and its view tests load at run time
  qt6-base-dev:arm64 qt6-declarative-dev:arm64 qt6-multimedia-dev:arm64
  qt6-httpserver-dev:arm64 qt6-websockets-dev:arm64
  qml6-module-qtquick:arm64 qml6-module-qtquick-controls:arm64
  qml6-module-qtquick-templates:arm64 qml6-module-qtquick-window:arm64
  qml6-module-qtqml-workerscript:arm64 qml6-module-qtquick-layouts:arm64
  qml6-module-qtquick-dialogs:arm64 qml6-module-qt-labs-folderlistmodel:arm64
  qml6-module-qtqml-models:arm64 qml6-module-qttest:arm64 qml6-module-qtquick-shapes:arm64
  qml6-module-qtqml:arm64 qml6-module-qtmultimedia:arm64
  qml6-module-qtquick-virtualkeyboard:arm64 qt6-virtualkeyboard-plugin:arm64
  libqt6sql6-sqlite:arm64 libqt6sql6-psql:arm64
  # photo and media
  libexif-dev:arm64 libjpeg62-turbo-dev:arm64 librtmp-dev:arm64 libgnutls28-dev:arm64
  libavformat-dev:arm64 libavcodec-dev:arm64 libavutil-dev:arm64 libswscale-dev:arm64
  libswresample-dev:arm64
  # server (libpq-dev is not multiarch: the build machine's headers serve, with the arm64 libpq5)
  libsodium-dev:arm64 libhiredis-dev:arm64 libzip-dev:arm64 libcurl4-openssl-dev:arm64
  libsqlite3-dev:arm64 libboost-dev:arm64 libssl-dev:arm64 libpq5:arm64
)

missing=()
if dpkg --print-foreign-architectures | grep -qx arm64; then
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
else
  missing=("${packages[@]}")
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
