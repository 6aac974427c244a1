#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the optimised build,
# then the same suite under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
echo "=== format"
bash tools/format.sh
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
jobs="$(nproc)"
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

# Each libFuzzer target for a minute from its seeds: a reader that breaks again fails the run.
echo "=== fuzz"
bash tools/fuzz.sh "${FUZZ_SECONDS:-60}"
