#!/usr/bin/env bash
# Installs the Debian packages the toy, its content tools and its tests need.
# Idempotent: packages already present are not touched; runs apt-get only when something is missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libfreetype-dev fonts-liberation2
  libvorbis-dev libsoxr-dev libstb-dev libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk
  libfluidsynth-dev fluid-soundfont-gm librsvg2-bin
  xvfb xauth python3
  librtmidi-dev
  jackd2 libjack-jackd2-dev libasound2-plugins libxtst-dev libsdl2-mixer-dev
  libpng-dev libturbojpeg0-dev
  clang libclang-rt-dev
  iproute2 xdotool
  nginx-light zlib1g-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
