#!/usr/bin/env bash
# Builds the Debian packages into <builddir>/packages and checks them with lintian:
# velunor and velunor-server from <builddir> (default build/), and the arm64 client from
# <arm64-builddir> (default build-arm64/) when that build exists.
# Usage: scripts/package.sh [--no-build] [builddir [arm64-builddir]]   ("" as arm64-builddir:
# none)
set -euo pipefail
cd "$(dirname "$0")/.."
build_first=1
if [ "${1:-}" = "--no-build" ]; then
    build_first=0
    shift
fi
build=${1:-build}
arm64=${2-build-arm64}
# Reproducible dates in the changelog and metainfo: the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

# One build folder: configured anew (the dates), built, packaged, checked.
package() {
    local dir=$1 components=$2
    if [ "$build_first" = 1 ]; then
        cmake "$dir" >/dev/null
        cmake --build "$dir"
    fi
    (cd "$dir" && cpack -G DEB -D CPACK_COMPONENTS_ALL="$components" >/dev/null)
}

if [ "$build_first" = 1 ] && [ ! -f "$build/CMakeCache.txt" ]; then
    scripts/install-deps.sh
    cmake --preset default -B "$build"
fi
rm -f "$build"/packages/*.deb
package "$build" "client;server"

if [ -z "$arm64" ]; then
    echo "package.sh: no arm64 build asked for"
elif [ -f "$arm64/CMakeCache.txt" ]; then
    # dpkg-shlibdeps reads the arm64 libraries' dependency data (multiarch).
    DEB_HOST_ARCH=arm64 package "$arm64" client
    cp "$arm64"/packages/velunor_*_arm64.deb "$build/packages/"
else
    echo "package.sh: no arm64 build in $arm64/ (cmake --preset arm64 && cmake --build --preset arm64): the arm64 client package is skipped"
fi

debs=("$build"/packages/*.deb)
ls -l "${debs[@]}"
# Errors and warnings fail; what is meant is overridden in packaging/*/lintian-overrides.
lintian --fail-on error,warning --display-info "${debs[@]}"
