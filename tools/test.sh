#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the optimised build,
# then the same suite under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer on),
# then the web page's tests.
# JOBS sets the parallel build and test jobs (default: every core; the web build and the fuzzers
# take it too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
echo "=== format and layout"
bash tools/format.sh
python3 tools/check-layout.py
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
jobs="${JOBS:-$(nproc)}"
# The web build keeps to at most 4 jobs of its own (emscripten's links are large).
export MT_WEB_JOBS="${MT_WEB_JOBS:-$((jobs < 4 ? jobs : 4))}"
werror=OFF
[ -n "${CI:-}" ] && werror=ON

for preset in default asan; do
  echo "=== build: $preset"
  cmake --preset "$preset" -DWARNINGS_AS_ERRORS=$werror >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== tests: $preset"
  # Loopback only: no test may reach past 127.0.0.1.
  bash tools/offline.sh ctest --preset "$preset" -j "$jobs" --timeout 600
done

# The web page in headless Chromium, served by nginx, inside the same loopback-only namespace.
echo "=== web page"
site="$(bash tools/web/build.sh)"
# The raster tests as WebAssembly (the SIMD128 span kernel against the portable loop); node's own
# fetch would take the program's file name for a web address.
node --no-experimental-fetch build/web/web_raster_test.js
bash tools/offline.sh /usr/bin/python3 tests/web/page_test.py "$site"

# Each libFuzzer target for a minute from its seeds: a reader that breaks again fails the run.
echo "=== fuzz"
JOBS="$jobs" bash tools/fuzz.sh "${FUZZ_SECONDS:-60}"
