#!/usr/bin/env python3
"""Makes the site folder of the web build: the page, the program, the resource packs (one for the
shell, one per instrument's sounds, each also gzipped for servers that send precompressed files),
the icons, config.json and the service worker with the list of what it keeps."""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# Sound file prefixes of each instrument, in the order the page fetches them: the menu's seven,
# then the screens reached from them.
INSTRUMENTS = [
    ("xylophone", ["xylo"]), ("drums", ["drum"]), ("piano", ["key"]), ("brass", ["brass"]),
    ("percussion", ["perc"]), ("chimes", ["chime"]), ("strings", ["string"]), ("bells", ["bell"]),
    ("guitar", ["guitar"]), ("harp", ["harf"]), ("sax", ["sax"]),
]


def pack_of(rel):
    # Pictures of twice the density: only a screen that shows them fetches them.
    if rel.startswith("res/2x/"):
        return "shell-2x"
    if rel.startswith("sounds_ogg/"):
        name = rel[len("sounds_ogg/"):]
        for pack, prefixes in INSTRUMENTS:
            if any(name.startswith(p) and name[len(p):len(p) + 1] in "0123456789_" for p in prefixes):
                return pack
    return "shell"


# The label font, where the engine looks for it on Debian (fonts-liberation2).
FONT_DIR = "/usr/share/fonts/truetype/liberation2/"
FONTS = [FONT_DIR + "LiberationSans-Regular.ttf", FONT_DIR + "LiberationSans-Bold.ttf"]


def write_pack(out_dir, name, root, files):
    """files: paths in the resource tree, or absolute paths kept as they are."""
    blob = bytearray()
    index = []
    for rel in files:
        with open(rel if rel.startswith("/") else os.path.join(root, rel), "rb") as f:
            data = f.read()
        index.append({"path": rel, "offset": len(blob), "size": len(data)})
        blob += data
    file = name + ".pack"
    with open(os.path.join(out_dir, file), "wb") as f:
        f.write(blob)
    with open(os.path.join(out_dir, file + ".gz"), "wb") as f:
        f.write(gzip.compress(bytes(blob), 9, mtime=0))
    return {"name": name, "file": file, "bytes": len(blob), "files": index}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--set", action="append", default=[], help="config.json entry KEY=VALUE")
    a = ap.parse_args()
    if not os.path.isdir(os.path.join(a.resources, "res")):
        sys.exit("make-site: %s is no resource tree (build the default preset's resources first)" % a.resources)
    out = a.out
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "packs"))
    os.makedirs(os.path.join(out, "icons"))

    for name in sorted(os.listdir(a.page)):
        if name.endswith((".html", ".js", ".css", ".webmanifest")) and name != "sw.js":
            shutil.copy(os.path.join(a.page, name), out)
    # The one-thread program and the threaded one (with its workers' script).
    for name in ("music-toy.js", "music-toy.wasm", "music-toy-threads.js", "music-toy-threads.wasm",
                 "music-toy-threads.worker.js"):
        shutil.copy(os.path.join(a.program, name), out)
    shutil.copy(os.path.join(a.resources, "res", "splash.jpg"), out)
    for size in (192, 512):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(out, "icons", "icon-%d.png" % size), os.path.join(a.page, "icon.svg")],
                       check=True)

    groups = {}
    for dirpath, _, names in os.walk(a.resources):
        for n in names:
            rel = os.path.relpath(os.path.join(dirpath, n), a.resources)
            if rel.startswith(("res/", "sounds_ogg/")):
                groups.setdefault(pack_of(rel), []).append(rel)
    groups["shell"] += FONTS
    order = ["shell", "shell-2x"] + [p for p, _ in INSTRUMENTS]
    packs = [write_pack(os.path.join(out, "packs"), g, a.resources, sorted(groups[g])) for g in order if g in groups]
    with open(os.path.join(out, "packs", "index.json"), "w") as f:
        json.dump({"packs": packs}, f, indent=1)

    config = {}
    for item in a.set:
        key, _, value = item.partition("=")
        config[key] = value
    with open(os.path.join(out, "config.json"), "w") as f:
        json.dump(config, f, indent=1)

    # The worker's cache is named after everything it keeps, so a new build replaces it.
    kept = ["./"]
    digest = hashlib.sha256()
    for dirpath, _, names in sorted(os.walk(out)):
        for n in sorted(names):
            path = os.path.join(dirpath, n)
            rel = os.path.relpath(path, out)
            if rel.endswith(".gz"):
                continue
            kept.append(rel)
            with open(path, "rb") as f:
                digest.update(rel.encode() + b"\0" + f.read())
    with open(os.path.join(a.page, "sw.js")) as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(kept))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(sw)


if __name__ == "__main__":
    main()
