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
#  MidiKeyboard.*,      they crash under qemu-user (signal 11 in 14 of 16 runs): their JACK
#  MidiReplug.*         server is the build machine's x86 jackd, and the test's own arm64 JACK
#                       client shares memory and futexes with it through the emulator. The MIDI
#                       parsing, the bounded note lane and the MIDI fingers run in the engine and
#                       toy tests, which do run
#  DesktopWindow.TheToyAndItsGate..., DesktopKeys.LettersAndOther...
#                       the arm64 JVM here is Debian's headless one: the host opens no gate window
#                       and, taking the run for a headless one, logs its routine lines. The other
#                       window tests (keys, F11, the second start) do run
#  package (label)      not registered in a cross build: the .deb test runs the x86 build's package
#  benchmarks           not built (BUILD_BENCH=OFF): timings under an emulator say nothing
skip='^GateWindowUnderXvfb$|MidiKeyboard\.|^MidiReplug\.|^DesktopWindow\.TheToyAndItsGate|^DesktopKeys\.LettersAndOtherKeys'
echo "=== tests: arm64 under $(qemu-aarch64-static --version | head -1)"
echo "skipped: GateWindowUnderXvfb (xvfb-run runs the arm64 program outside qemu), the MIDI keyboard tests (an arm64 JACK client of an x86 jackd crashes under qemu), the gate window's class and the quiet log (the arm64 JVM is the headless one), the package test (cross build), benchmarks (not built)"
# A failing test must not skip the comparison below (docs/android.md reports both): the status
# is kept and given back at the end.
tests_status=0
MT_TARGET_EMULATOR=/usr/bin/qemu-aarch64-static JAVA_HOME=/usr/lib/jvm/java-17-openjdk-arm64 \
  ctest --preset arm64 -j "$jobs" --timeout 1200 -E "$skip" || tests_status=$?

echo "=== the same headless session on x86-64 and on arm64"
[ -x build/default/music-toy ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs"; }
out="build/arm64/compare"
rm -rf "$out" && mkdir -p "$out"
cp tests/fixtures/cross-build-session.txt "$out/session.txt"
compare_status=0
for arch in default arm64; do
  java_home=/usr/lib/jvm/java-17-openjdk-amd64
  [ "$arch" = arm64 ] && java_home=/usr/lib/jvm/java-17-openjdk-arm64
  mkdir -p "$out/$arch/data"
  JAVA_HOME="$java_home" MT_WRITABLE_DIR="$PWD/$out/$arch/data" build/$arch/music-toy --headless \
    --script "$out/session.txt" --screenshots "$out/$arch" --audio-out "$out/$arch/mix.wav" ||
    { echo "the $arch session failed" >&2; compare_status=1; }
done
if [ "$compare_status" -eq 0 ]; then
  python3 tools/compare-runs.py "$out/default" "$out/arm64" home.png xylophone.png particles.png mix.wav ||
    compare_status=$?
fi
echo "=== arm64: tests $([ "$tests_status" -eq 0 ] && echo passed || echo "FAILED ($tests_status)"), x86-64/arm64 comparison $([ "$compare_status" -eq 0 ] && echo passed || echo FAILED)"
[ "$tests_status" -eq 0 ] && [ "$compare_status" -eq 0 ]
