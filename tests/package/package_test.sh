#!/usr/bin/env bash
# Builds the .deb from this build, unpacks it into a fresh root with dpkg -x, checks its
# dependencies, layout and desktop files, then runs the unpacked program headless with a script
# (the build's own resource tree hidden where the system allows it) and compares its screenshots
# and mix with the same script run from the build folder.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
tmp="$(mktemp -d)"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# ---- the package and its dependencies
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb="$(ls "$tmp"/pkg/music-toy_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
case "$depends" in *-dev*) fail "a -dev package among the dependencies" ;; esac
names="$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *([^ (]+).*/\1/')"
for want in libsdl2-2.0-0 libfreetype6 libvorbis0a libcurl4 libpng16-16 libturbojpeg0 libpugixml1v5 \
  libstdc++6 openjdk-17-jre libicu4j-java fonts-liberation2; do
  grep -qxF "$want" <<<"$names" || fail "$want missing from Depends"
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -q 'fonts-droid-fallback' <<<"$recommends" || fail "no CJK font among the recommended packages: $recommends"
# Every first alternative is a real Debian package (installed here: the build linked against it).
IFS=',' read -ra deps <<<"$depends"
for d in "${deps[@]}"; do
  name="$(sed -E 's/^ *([^ |(]+).*/\1/' <<<"$d")"
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $name is not an installed Debian package here"
done

# ---- the unpacked tree
root="$tmp/root"
dpkg -x "$deb" "$root"
usr="$root/usr"
triplet="$(dpkg-architecture -a "$(dpkg-deb -f "$deb" Architecture)" -qDEB_HOST_MULTIARCH 2>/dev/null)"
for f in bin/music-toy "lib/$triplet/music-toy/libmusictoy.so" share/music-toy/music-toy-host.jar \
  share/music-toy/res share/music-toy/sounds_ogg share/applications/org.musictoy.MusicToy.desktop \
  share/metainfo/org.musictoy.MusicToy.metainfo.xml share/icons/hicolor/scalable/apps/org.musictoy.MusicToy.svg; do
  [ -e "$usr/$f" ] || fail "$f not in the package"
done
for s in 16 24 32 48 64 128 256 512; do
  icon="$usr/share/icons/hicolor/${s}x${s}/apps/org.musictoy.MusicToy.png"
  [ -s "$icon" ] || fail "no ${s}px icon"
  # PNG width and height: big-endian at bytes 16 and 20.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')" = "${s}x${s}" ] ||
    fail "the ${s}px icon has another size"
done
desktop="$usr/share/applications/org.musictoy.MusicToy.desktop"
metainfo="$usr/share/metainfo/org.musictoy.MusicToy.metainfo.xml"
desktop-file-validate "$desktop"
# --no-net: the screenshots' published addresses are never fetched here.
appstreamcli validate --no-net "$metainfo"

# ---- Debian's checker: no error and no warning (lintian refuses nothing as root, it only says so)
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2) || fail "lintian found errors or warnings"
# The sounds' licence asks for its notice in every copy.
copyright="$usr/share/doc/music-toy/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not machine-readable"
grep -q 'Frank Wen' "$copyright" && grep -q 'The above copyright notice and this permission notice' "$copyright" ||
  fail "the Fluid soundfont's MIT notice is not in the copyright file"
man -l --warnings=w "$usr/share/man/man1/music-toy.1.gz" 2>&1 >/dev/null | grep . && fail "the man page has faults"
# Read once: grep -q in a pipe would end it early, which pipefail takes for a failure.
manual="$(zcat "$usr/share/man/man1/music-toy.1.gz" | sed 's/\\-/-/g')"
# Every flag and setting the installed program's --help names.
help="$(env HOME="$tmp" "$usr/bin/music-toy" --help)"
flags="$(grep -oE -- '--[a-z][a-z-]*[a-z]|-D[a-z][A-Za-z.]*[A-Za-z]' <<<"$help" | sort -u)"
[ "$(wc -l <<<"$flags")" -ge 20 ] || fail "--help names too few flags: $help"
for flag in $flags; do
  grep -q -- "$flag" <<<"$manual" || fail "the man page lacks $flag"
done

# ---- the metainfo agrees with the menu entry and says what a parent should know
python3 - "$desktop" "$metainfo" "$(dirname "$0")/../../docs/screenshots" <<'PY'
import configparser, os, sys, urllib.parse, xml.etree.ElementTree as ET
entry = configparser.RawConfigParser(); entry.optionxform = str; entry.read(sys.argv[1])
menu = {c for c in entry["Desktop Entry"]["Categories"].split(";") if c}
root = ET.parse(sys.argv[2]).getroot()
listed = {c.text for c in root.iter("category")}
assert menu == listed, f"menu categories {sorted(menu)} but metainfo {sorted(listed)}"
rating = {a.get("id"): a.text for a in root.iter("content_attribute")}
assert rating.get("money-advertising") not in (None, "none"), "the rating hides the advertising"
assert rating.get("social-info") not in (None, "none"), "the rating hides the catalogue fetched from a server"
about = " ".join("".join(root.find("description").itertext()).split())
for told in ("other apps", "advertising", "links", "parental gate"):
    assert told in about, f"the description does not tell parents of the {told}"
assert (root.findtext("developer_name") or "").strip(), "no developer name"
shots = [i.text.strip() for i in root.iter("image")]
assert shots, "no screenshots"
for url in shots:
    name = os.path.basename(urllib.parse.urlparse(url).path)
    assert os.path.isfile(os.path.join(sys.argv[3], name)), f"{url}: not one of docs/screenshots"
print(f"metainfo: categories {sorted(menu)}, rating {rating}, {len(shots)} screenshots")
PY

# ---- one short session, from the build folder and from the unpacked package
cat >"$tmp/session.txt" <<'SCRIPT'
at 1.5 shot home
at 2.0 down 1 480 290
at 2.1 up 1 480 290
at 3.5 down 1 300 200
at 3.5 down 2 652 200
at 3.7 shot bars
at 4.0 up 1 300 200
at 4.0 up 2 652 200
at 5.0 key 6
SCRIPT
session() { # launcher outdir
  mkdir -p "$2/home" "$2/xdg" "$2/cwd" "$2/shots"
  (cd "$2/cwd" && env HOME="$2/home" XDG_DATA_HOME="$2/xdg" MT_WRITABLE_DIR= "${@:3}" "$1" --headless \
    --script "$tmp/session.txt" --screenshots "$2/shots" --audio-out "$2/shots/mix.wav" \
    >"$2/out.log" 2>&1) || { cat "$2/out.log"; fail "$1 failed"; }
}
session "$build/music-toy" "$tmp/built"
touch "$tmp/stamp"
# A mount namespace of its own where it can be had: there the build's resource tree is empty, so
# the installed program can only have found the installed one.
if unshare --mount --map-root-user true 2>/dev/null; then
  hide=(unshare --mount --map-root-user sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$build/resources")
  echo "build resources hidden from the installed run"
else
  hide=()
  echo "no mount namespace here: the build's resource tree stays visible to the installed run"
fi
run_installed() {
  mkdir -p "$tmp/installed/home" "$tmp/installed/xdg" "$tmp/installed/cwd" "$tmp/installed/shots"
  (cd "$tmp/installed/cwd" && env HOME="$tmp/installed/home" XDG_DATA_HOME="$tmp/installed/xdg" MT_WRITABLE_DIR= \
    "${hide[@]}" "$usr/bin/music-toy" --headless --script "$tmp/session.txt" \
    --screenshots "$tmp/installed/shots" --audio-out "$tmp/installed/shots/mix.wav" \
    >"$tmp/installed/out.log" 2>&1) || { cat "$tmp/installed/out.log"; fail "the installed program failed"; }
}
run_installed

for f in home.png bars.png mix.wav; do
  [ -s "$tmp/installed/shots/$f" ] || fail "the installed run wrote no $f"
  cmp -s "$tmp/built/shots/$f" "$tmp/installed/shots/$f" || fail "$f differs between the build and the installed program"
done
cmp -s "$tmp/installed/shots/home.png" "$tmp/installed/shots/bars.png" && fail "the session never left the home screen"
# The mix has the two struck bars: loud enough, and silent before the first touch.
python3 - "$tmp/installed/shots/mix.wav" <<'PY'
import array, struct, sys
data = open(sys.argv[1], "rb").read()
pos, fmt, samples = 12, None, None
while pos + 8 <= len(data):  # RIFF chunks: the format, then the float or 16-bit samples
    tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
    body = data[pos + 8:pos + 8 + size]
    if tag == b"fmt ":
        fmt = struct.unpack_from("<HHI", body)
    elif tag == b"data":
        samples = array.array("f" if fmt[0] == 3 else "h", body)
    pos += 8 + size + (size & 1)
kind, ch, rate = fmt
full = 1.0 if kind == 3 else 32768.0
def peak(t0, t1):
    seg = samples[int(t0 * rate) * ch:int(t1 * rate) * ch]
    return max((abs(x) / full for x in seg), default=0.0)
quiet, loud = peak(0.0, 1.0), peak(3.5, 4.5)
print(f"mix: peak {quiet:.4f} before any touch, {loud:.4f} after the bars (full scale 1)")
assert loud > 0.1, "the bars are not heard"
assert quiet < loud / 10, "sound before any touch"
PY

# Writes went to the XDG data folder only: nothing in the unpacked tree, the home folder or the
# working folder changed.
changed="$(find "$root" "$tmp/installed/home" "$tmp/installed/cwd" -newer "$tmp/stamp" -mindepth 1 -not -type d)"
[ -z "$changed" ] || fail "written outside the XDG data folder: $changed"
[ -z "$(ls -A "$tmp/installed/home")" ] || fail "the home folder got $(ls -A "$tmp/installed/home")"
echo "package test: passed ($(du -h "$deb" | cut -f1) package)"
