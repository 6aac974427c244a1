#!/usr/bin/env bash
# Cross-builds the arm64 preset and runs its tests under qemu-user (qemu-aarch64-static, called
# directly: no binfmt registration needed), then runs one headless session on both builds and
# compares their screenshots and mixes. Says which tests it skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --arm64
# javac (the host jar) is the build machine's; the JVM the tests and the launcher run is arm64.
export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
jobs="${JOBS:-$(nproc)}"
echo "=== build: arm64"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$jobs"

# Not run under qemu, and why:
#  GateWindowUnderXvfb  xvfb-run starts the arm64 test program itself, outside the emulator; the
#                       gate's logic runs in the headless JNI tests, which do run
#  package (label)      not registered in a cross build: the .deb test runs the x86 build's package
#  benchmarks           not built (BUILD_BENCH=OFF): timings under an emulator say nothing
skip='^GateWindowUnderXvfb$'
echo "=== tests: arm64 under $(qemu-aarch64-static --version | head -1)"
echo "skipped: GateWindowUnderXvfb (xvfb-run runs the arm64 program outside qemu), the package test (cross build), benchmarks (not built)"
MT_TARGET_EMULATOR=/usr/bin/qemu-aarch64-static JAVA_HOME=/usr/lib/jvm/java-17-openjdk-arm64 ctest --preset arm64 -j "$jobs" --timeout 1200 -E "$skip"

echo "=== the same headless session on x86-64 and on arm64"
[ -x build/default/music-toy ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs"; }
out="build/arm64/compare"
rm -rf "$out" && mkdir -p "$out"
cp tests/fixtures/cross-build-session.txt "$out/session.txt"
for arch in default arm64; do
  java_home=/usr/lib/jvm/java-17-openjdk-amd64
  [ "$arch" = arm64 ] && java_home=/usr/lib/jvm/java-17-openjdk-arm64
  mkdir -p "$out/$arch/data"
  JAVA_HOME="$java_home" MT_WRITABLE_DIR="$PWD/$out/$arch/data" build/$arch/music-toy --headless \
    --script "$out/session.txt" --screenshots "$out/$arch" --audio-out "$out/$arch/mix.wav"
done
python3 tools/compare-runs.py "$out/default" "$out/arm64" home.png xylophone.png particles.png mix.wav
