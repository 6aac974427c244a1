#!/usr/bin/env bash
# Installs the Debian packages the toy, its content tools and its tests need.
# Idempotent: packages already present are not touched; runs apt-get only when something is missing.
# --arm64 adds the cross toolchain, qemu-user and the arm64 packages of the same libraries
# (multiarch) for the arm64 preset and tools/test-arm64.sh.
# --web adds emscripten, node and headless Chromium for the web preset and its page tests
# (the C libraries for it are built from Debian's sources by tools/web/build-libs.sh).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libx11-dev libfreetype-dev fonts-liberation2
  libvorbis-dev libsoxr-dev libstb-dev libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk
  libfluidsynth-dev fluid-soundfont-gm librsvg2-bin
  xvfb xauth python3 libgl1-mesa-dri vorbis-tools
  librtmidi-dev
  jackd2 libjack-jackd2-dev libasound2-plugins libasound2-dev libxtst-dev libsdl2-mixer-dev
  libpng-dev libturbojpeg0-dev libdeflate-dev
  clang libclang-rt-dev clang-format
  iproute2 xdotool x11-utils openbox
  nginx-light zlib1g-dev
  desktop-file-utils appstream lintian
  libicu4j-java fonts-droid-fallback
)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ "${1:-}" = --web ]; then
  PACKAGES+=(emscripten nodejs node-acorn chromium python3-websockets dpkg-dev)
fi
if [ "${1:-}" = --arm64 ]; then
  # Multi-Arch "same" packages must match the amd64 ones' versions: apt may upgrade those too.
  PACKAGES+=(crossbuild-essential-arm64 qemu-user-static)
  # Every library the build links, for arm64 too; not the ones only the benchmarks, the fuzz
  # preset or the sound renderer (optional, its output is in the repository) need.
  for p in "${PACKAGES[@]}" openjdk-17-jdk-headless; do
    case "$p" in
    libbenchmark-dev | libclang-rt-dev | libfluidsynth-dev) ;;
    lib*-dev | zlib1g-dev | openjdk-17-jdk-headless) PACKAGES+=("$p:arm64") ;;
    esac
  done
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  # One apt at a time on a machine that several builds share.
  $SUDO flock /tmp/apt.lock apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO flock /tmp/apt.lock apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
