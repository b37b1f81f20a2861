#!/usr/bin/env bash
# Installs and starts the packages in a throw-away root; it mounts and chroots, so root only.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "package.install needs root (chroot, mounts, namespaces): skipped"
    exit 77
fi
exec "$(dirname "$0")/../../scripts/package-try.sh" "$1"
