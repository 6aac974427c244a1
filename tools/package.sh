#!/usr/bin/env bash
# Builds the Debian package of the desktop program: build/<preset>/music-toy_<version>_<arch>.deb.
# PRESET picks the build (default: default; arm64 gives the arm64 package of the cross build).
# MAINTAINER="Name <mail>" sets the package's Maintainer (kept in the build's cache once given).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
[ "$preset" = arm64 ] || bash tools/setup.sh
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
maintainer=()
[ -n "${MAINTAINER:-}" ] && maintainer=(-DMT_PACKAGE_MAINTAINER="$MAINTAINER")
cmake --preset "$preset" "${maintainer[@]}" >/dev/null
cmake --build --preset "$preset" -j "${JOBS:-$(nproc)}"
(cd "build/$preset" && cpack -G DEB >/dev/null)
ls "build/$preset"/music-toy_*.deb
