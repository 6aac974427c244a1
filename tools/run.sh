#!/usr/bin/env bash
# Installs what is missing, builds and starts the toy. Extra arguments go to the program
# (for example --size 1024x768, or --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/music-toy "$@"
