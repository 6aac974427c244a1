#!/usr/bin/env bash
# Builds zlib, libpng and libjpeg-turbo from Debian's source packages (tools/debian-source.sh)
# with the fuzz preset's instrumentation (libFuzzer coverage, AddressSanitizer, UBSan), as static
# libraries in a cache outside the tree, so the image fuzz targets see inside the decoders.
# Prints the prefix (include/, lib/, lib/pkgconfig/). A second run with the same sources, flags
# and compiler only prints it.
# usage: [JOBS=N] tools/fuzz-libs.sh
#   MT_FUZZ_LIBS_CACHE: where builds are kept (default: ~/.cache/music-toy/fuzz-libs)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${MT_FUZZ_LIBS_CACHE:-$HOME/.cache/music-toy/fuzz-libs}"
jobs="${JOBS:-$(nproc)}"
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fPIC"

zlib_src="$(bash "$here/debian-source.sh" zlib)"
png_src="$(bash "$here/debian-source.sh" libpng1.6)"
jpeg_src="$(bash "$here/debian-source.sh" libjpeg-turbo)"

key="$(printf '%s\n' "$zlib_src" "$png_src" "$jpeg_src" "$flags" "$(clang --version | head -n 1)" |
  cat - "$0" | sha256sum | cut -c1-16)"
prefix="$cache/$key"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Only the static libraries are built: no tools, tests or shared copies.
configure() { # SOURCE BUILD [cmake options]
  local src="$1" build="$2"
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_C_FLAGS_RELEASE="" "$@" >"$build.log" 2>&1 ||
    { tail -40 "$build.log" >&2; exit 1; }
}

# zlib's own configure (Debian's source leaves out files its CMake build names), in a copy.
cp -r "$zlib_src" "$work/zlib"
(cd "$work/zlib" && CC=clang CFLAGS="$flags" ./configure --static >"$work/zlib.log" 2>&1 &&
  make -j "$jobs" libz.a >>"$work/zlib.log" 2>&1) || { tail -40 "$work/zlib.log" >&2; exit 1; }
cp "$work/zlib/libz.a" "$prefix/lib/"
cp "$work/zlib/zlib.h" "$work/zlib/zconf.h" "$prefix/include/"

configure "$png_src" "$work/png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
ninja -C "$work/png" -j "$jobs" png_static >&2
# Named libpng.a as well: FindPNG looks for "png" before "png16".
cp "$work/png/libpng16.a" "$prefix/lib/libpng.a"
cp "$png_src/png.h" "$png_src/pngconf.h" "$work/png/pnglibconf.h" "$prefix/include/"

# No SIMD: its assembly is neither instrumented nor seen by the fuzzer.
configure "$jpeg_src" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
ninja -C "$work/jpeg" -j "$jobs" turbojpeg-static >&2
cp "$work/jpeg/libturbojpeg.a" "$prefix/lib/"
cp "$jpeg_src/turbojpeg.h" "$prefix/include/"
cat >"$prefix/lib/pkgconfig/libturbojpeg.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libturbojpeg
Description: TurboJPEG, instrumented for fuzzing
Version: $(basename "$jpeg_src" | sed 's/^libjpeg-turbo-//')
Libs: -L\${libdir} -lturbojpeg
Cflags: -I\${includedir}
EOF
touch "$prefix/.done"
echo "$prefix"
