#!/usr/bin/env bash
# Builds the web page: installs what is missing (tools/setup.sh --web), builds the C libraries
# for WebAssembly once (tools/web/build-libs.sh), the resource tree with the native content tools
# (the default preset's `resources`), then the web preset. Prints the site folder.
#   MT_WEB_JOBS: parallel jobs (default: the number of cores, at most 4)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/setup.sh --web >&2
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
jobs="${MT_WEB_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}"
export MT_WEB_JOBS="$jobs"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
MT_WEB_LIBS="$(bash tools/web/build-libs.sh | tail -n 1)"
export MT_WEB_LIBS
if [ ! -f build/default/build.ninja ]; then
  cmake --preset default -DWARNINGS_AS_ERRORS=$werror >/dev/null
fi
cmake --build --preset default -j "$jobs" --target resources promotion_sample >&2
cmake --preset web -DWARNINGS_AS_ERRORS=$werror >/dev/null
cmake --build --preset web -j "$jobs" >&2
echo "$PWD/build/web/site"
