#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang; its configure builds the instrumented
# image libraries once, tools/fuzz-libs.sh) and runs each for a bounded time,
# starting from its seed corpus of our own files. Exit code 1 when any target found a fault;
# the input that broke it is kept in build/fuzz/artifacts/ (rerun: build/fuzz/fuzz/fuzz_NAME FILE).
# usage: [JOBS=N] tools/fuzz.sh [SECONDS per target, default 60] [TARGET...]
#   targets: plist catalogue scene script image icon (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(plist catalogue scene script image icon)
export JAVA_HOME="${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"

# Seeds per target (read only: what the run finds goes to a scratch corpus).
seeds_plist=(fuzz/corpus/plist fuzz/corpus/catalogue)
seeds_catalogue=(fuzz/corpus/catalogue)
seeds_scene=(fuzz/corpus/scene content/scenes)
seeds_script=(fuzz/corpus/script)
seeds_image=(tests/fixtures/images)
seeds_icon=(tests/fixtures/images)

artifacts="build/fuzz/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
  seeds_var="seeds_${t}[@]"
  if [ ! -x "build/fuzz/fuzz/fuzz_$t" ]; then
    echo "fuzz: no target '$t'" >&2
    exit 2
  fi
  mkdir -p "$work/$t"
  echo "=== fuzz: $t for ${seconds}s"
  if build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/$t" "${!seeds_var}" \
      >"$work/$t.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$t.log" | tail -2
  else
    failed+=("$t")
    tail -80 "$work/$t.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found by ${failed[*]} (inputs in $artifacts/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each, no fault"
