#!/usr/bin/env bash
# Unpacks Debian's own source package of a library (Debian's patches applied) into a cache
# outside the tree, at the version of the machine's suite, for builds of it for another target
# (WebAssembly, or instrumented for fuzzing). Prints the unpacked folder.
# usage: tools/debian-source.sh PACKAGE
#   MT_SOURCE_CACHE: where sources are kept (default: ~/.cache/music-toy/debian-sources)
# A deb-src entry with the same URIs and suites as the machine's own apt sources is added once
# (as root, or with sudo), so nothing is fetched from anywhere the machine's packages do not come from.
set -euo pipefail
[ $# -eq 1 ] || {
  echo "usage: $0 PACKAGE" >&2
  exit 2
}
pkg="$1"
cache="${MT_SOURCE_CACHE:-$HOME/.cache/music-toy/debian-sources}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# Mirrors the deb entries of the machine's deb822 sources as deb-src entries.
src_list=/etc/apt/sources.list.d/music-toy-deb-src.sources
if [ ! -f "$src_list" ]; then
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    # Stanzas of Types: deb only; their URIs, suites, components and key stay as they are.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/(^|\n)Types:[^\n]*deb-src/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line sources, if the machine has them.
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
  fi
  if [ ! -s "$tmp" ] && [ ! -s "${tmp}.list" ]; then
    echo "debian-source: no apt sources found to mirror" >&2
    exit 1
  fi
  [ -s "$tmp" ] && $SUDO install -m 644 "$tmp" "$src_list"
  [ -s "$tmp.list" ] && $SUDO install -m 644 "$tmp.list" /etc/apt/sources.list.d/music-toy-deb-src.list
  rm -f "$tmp" "$tmp.list"
  $SUDO flock /tmp/apt.lock apt-get update -qq
fi
command -v dpkg-source >/dev/null || {
  DEBIAN_FRONTEND=noninteractive $SUDO flock /tmp/apt.lock apt-get install -y -qq --no-install-recommends dpkg-dev
}

mkdir -p "$cache/$pkg"
cd "$cache/$pkg"
# One unpack per version; a half-finished one (no stamp) is started again.
version="$(apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ { print $2; exit }')"
[ -n "$version" ] || {
  echo "debian-source: no source package $pkg" >&2
  exit 1
}
stamp=".done-$version"
if [ ! -f "$stamp" ]; then
  find . -mindepth 1 -maxdepth 1 -exec rm -rf {} +
  flock /tmp/apt-source.lock apt-get source -qq "$pkg=$version" >&2
  touch "$stamp"
fi
dir="$(find . -mindepth 1 -maxdepth 1 -type d | head -n 1)"
echo "$cache/$pkg/${dir#./}"
