#!/usr/bin/env bash
# Builds the C libraries the web build links (zlib, libpng, freetype, libogg, libvorbis, libsoxr,
# pugixml, libjpeg-turbo) for WebAssembly from Debian's own source packages, Debian's patches
# applied, into a cache outside the tree. Each library is built once per source version.
# Prints the install prefix (pass it to the web preset as MT_WEB_LIBS).
#   MT_WEB_LIBS_CACHE: where the builds go (default: ~/.cache/music-toy/web-libs)
#   MT_WEB_JOBS: parallel jobs (default 4)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${MT_WEB_JOBS:-4}"
# The suite's versions name the cache, so an update of any source builds a fresh set. The first
# unpack adds the deb-src entry that the versions are read from.
bash "$here/tools/debian-source.sh" zlib >/dev/null
suite=""
for p in zlib libpng1.6 freetype libogg libvorbis libsoxr pugixml libjpeg-turbo; do
  suite+="$p=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ { print $2; exit }');"
done
# Built with -pthread (atomics, bulk memory): one set serves the page's threaded program and its
# one-thread program alike. The flags name the cache too.
flags="-O2 -pthread"
key="$(printf '%s' "$suite$flags" | sha1sum | cut -c1-12)"
prefix="${MT_WEB_LIBS_CACHE:-$HOME/.cache/music-toy/web-libs}/$key"
mkdir -p "$prefix"
# Debian's node-acorn for emscripten's JS optimizer.
export NODE_PATH=/usr/share/nodejs
# emcmake's own emulator passes a flag that Node 20 rejects, which fails every configure check
# silently; plain node runs them.
emulator="$(command -v node);--no-experimental-fetch"

build() { # name source-package [cmake args...]
  local name="$1" pkg="$2"
  shift 2
  [ -f "$prefix/.done-$name" ] && return 0
  local src
  src="$(bash "$here/tools/debian-source.sh" "$pkg")"
  local bdir="$prefix/build/$name"
  rm -rf "$bdir"
  mkdir -p "$prefix/build"
  echo "web-libs: building $name from $src" >&2
  emcmake cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags -fwasm-exceptions" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$bdir.log" 2>&1 ||
    { tail -30 "$bdir.log" >&2; exit 1; }
  cmake --build "$bdir" -j "$jobs" >>"$bdir.log" 2>&1 || { tail -30 "$bdir.log" >&2; exit 1; }
  cmake --install "$bdir" >>"$bdir.log" 2>&1 || { tail -30 "$bdir.log" >&2; exit 1; }
  touch "$prefix/.done-$name"
}

# zlib by its own configure script: Debian's source drops files its CMake build names.
if [ ! -f "$prefix/.done-zlib" ]; then
  src="$(bash "$here/tools/debian-source.sh" zlib)"
  mkdir -p "$prefix/build"
  rm -rf "$prefix/build/zlib"
  cp -a "$src" "$prefix/build/zlib"
  echo "web-libs: building zlib from $src" >&2
  (cd "$prefix/build/zlib" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install) >"$prefix/build/zlib.log" 2>&1 ||
    { tail -30 "$prefix/build/zlib.log" >&2; exit 1; }
  touch "$prefix/.done-zlib"
fi
build libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
  -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
build freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
build libogg libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build libvorbis libvorbis -DOGG_ROOT="$prefix" -DBUILD_TESTING=OFF
build libsoxr libsoxr -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_LSR_BINDINGS=OFF \
  -DWITH_CR32S=OFF -DWITH_CR64S=OFF -DWITH_AVFFT=OFF -DWITH_PFFFT=ON
build pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
build libjpeg-turbo libjpeg-turbo -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
echo "$prefix"
