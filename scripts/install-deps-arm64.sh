#!/usr/bin/env bash
# Installs what cross-building the client for 64-bit ARM and running its tests under qemu need:
# the cross compiler, Debian's arm64 Qt beside the amd64 one (multiarch), qemu-user.
# Run scripts/install-deps.sh first: the build machine's Qt provides the code generators.
set -euo pipefail

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
fi
apt-get update

packages=(
  crossbuild-essential-arm64 qemu-user-static file
  qt6-base-dev:arm64 qt6-declarative-dev:arm64 qt6-multimedia-dev:arm64
  qt6-httpserver-dev:arm64 qt6-websockets-dev:arm64
  qml6-module-qtquick:arm64 qml6-module-qtquick-controls:arm64
  qml6-module-qtquick-templates:arm64 qml6-module-qtquick-window:arm64
  qml6-module-qtqml-workerscript:arm64 qml6-module-qtquick-layouts:arm64
  qml6-module-qtquick-dialogs:arm64 qml6-module-qt-labs-folderlistmodel:arm64
  qml6-module-qtqml-models:arm64 qml6-module-qttest:arm64 qml6-module-qtquick-shapes:arm64
  qml6-module-qtmultimedia:arm64 qt6-translations-l10n
)
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}" "$@"
