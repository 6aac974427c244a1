#!/usr/bin/env bash
# Installs what is missing, builds and starts the toy. Extra arguments go to the program
# (for example --size 1024x768, or --headless --script FILE). With --sample-promotion first, the
# sample promotion catalogue is served on 127.0.0.1 (tools/serve-promotion.sh) while the toy runs,
# so the home screen features an app and the our-apps screen is full. JOBS sets the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}"
if [ "${1:-}" = "--sample-promotion" ]; then
  shift
  base=$(bash tools/serve-promotion.sh start)
  trap 'bash tools/serve-promotion.sh stop' EXIT
  build/default/music-toy "-Dmt.promotionBaseUrl=$base" "$@"
  exit $?
fi
exec build/default/music-toy "$@"
