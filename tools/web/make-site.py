#!/usr/bin/env python3
"""Makes the site folder of the web build: the page, the program, the resource packs (the home
screen's, then one per screen in the order the page fetches them, each with its pictures in two
more packs, one per density; each also gzipped for servers that send precompressed files), the
icons, config.json and the service worker with the list of what it keeps."""
import argparse
import gzip
import hashlib
import json
import os
import plistlib
import shutil
import subprocess
import sys

# The packs in the order the page fetches them, each with the scene files of the screens it
# completes and the sound file prefixes of its instruments: the home screen's first (the toy
# starts once it is in), then the menu's seven instruments, the screens reached from them, and the
# grown-ups' screens. A pack holds what its screens show that no pack before it holds: the
# sheets and pictures their scene files name, and their sounds.
PACKS = [
    ("home", ["PlayScene.csb"], []),
    ("xylophone", ["XyloScene.csb", "MenuLayer.csb"], ["xylo"]),
    ("drums", ["DrumsScene.csb"], ["drum"]), ("piano", ["PianoScene.csb"], ["key"]),
    ("brass", ["BrassScene.csb"], ["brass"]), ("percussion", ["PercScene.csb"], ["perc"]),
    ("chimes", ["ChimesScene.csb"], ["chime"]), ("strings", ["StringsScene.csb"], ["string"]),
    ("bells", ["BellsScene.csb"], ["bell"]), ("guitar", ["GuitarScene.csb"], ["guitar"]),
    ("harp", ["HarpScene.csb"], ["harf"]), ("sax", ["SaxScene.csb"], ["sax"]),
    ("grown-ups", ["ExtrasScene.csb", "OurAppsScene.csb", "AppCategoryNode.csb", "AppItemNode.csb"], []),
]
# What the home pack holds besides its scene's: the splash a late screen waits behind, the logo
# of another store's flavour and the label font.
HOME_EXTRAS = ["res/splash.jpg", "res/logo_pimbo_music_chinski.png"]
# Pictures the home pack holds at 1x for every density: the page's own splash is that picture at
# 1x already, and its twin (0.5 MB) would hold up the home screen. The twin comes last.
ONE_DENSITY = ["res/splash.jpg"]
# Anything no scene names (the note images every instrument's particles use) goes with the first
# instrument; whatever is left, with the last pack.
FIRST_INSTRUMENT_EXTRAS = ["res/note"]

# The label font, where the engine looks for it on Debian (fonts-liberation2): the regular face
# for the splash's label and the scenes' texts, the bold one for nothing the home screen shows.
FONT_DIR = "/usr/share/fonts/truetype/liberation2/"
HOME_FONTS = [FONT_DIR + "LiberationSans-Regular.ttf"]
LATER_FONTS = [FONT_DIR + "LiberationSans-Bold.ttf"]


def scene_names(node, out):
    """The frames and images a scene file names (it is JSON)."""
    if isinstance(node, dict):
        for key, value in node.items():
            if key in ("frame", "image") and isinstance(value, str):
                out.add(value)
            else:
                scene_names(value, out)
    elif isinstance(node, list):
        for value in node:
            scene_names(value, out)


def read_sheet(root, rel):
    with open(os.path.join(root, rel), "rb") as f:
        return plistlib.load(f)


def pages_of(sheet, folder):
    """A sheet's texture pages, as paths in folder (one page unless it lists several)."""
    return [folder + t for t in sheet.get("textures") or [sheet["texture"]]]


def twin_of(rel):
    """The same picture at twice the density."""
    return rel.replace("res/", "res/2x/", 1)


def split_pictures(root, files):
    """A pack's files as (those of every density, its pictures at 1x, their twins at 2x): a picture
    with a twin of twice the density comes at one density only (a sheet's twin may have more
    pages)."""
    rest, ones, twos = [], [], []
    for f in files:
        twin = twin_of(f)
        if not f.startswith("res/") or f in ONE_DENSITY or not os.path.isfile(os.path.join(root, twin)):
            rest.append(f)
            continue
        ones.append(f)
        twos.append(twin)
        if twin.endswith(".plist"):
            twos += pages_of(read_sheet(root, twin), "res/2x/")
    return rest, ones, list(dict.fromkeys(twos))


def sheets_by_frame(root):
    """frame name -> the sheet's files (its property list and texture), for every sheet in res/."""
    found = {}
    for name in sorted(os.listdir(os.path.join(root, "res"))):
        if not name.endswith(".plist"):
            continue
        sheet = read_sheet(root, "res/" + name)
        files = ["res/" + name] + pages_of(sheet, "res/")
        for frame in sheet["frames"]:
            found[frame] = files
    return found


def group_files(root, files):
    """Pack name -> its files (paths in the resource tree), at one density."""
    frames = sheets_by_frame(root)
    taken, groups = set(), {}
    for pack, scenes, prefixes in PACKS:
        wanted = []
        for scene in scenes:
            wanted.append("res/" + scene)
            with open(os.path.join(root, "res", scene)) as f:
                names = set()
                scene_names(json.load(f), names)
            for n in sorted(names):
                wanted += frames.get(n, ["res/" + n])
        if pack == "home":
            wanted += HOME_EXTRAS
        if pack == PACKS[1][0]:
            wanted += [f for f in files if f.startswith(tuple(FIRST_INSTRUMENT_EXTRAS))]
        for f in files:
            name = f[len("sounds_ogg/"):] if f.startswith("sounds_ogg/") else None
            if name and any(name.startswith(p) and name[len(p):len(p) + 1] in "0123456789_" for p in prefixes):
                wanted.append(f)
        groups[pack] = [f for f in dict.fromkeys(wanted) if f in files and f not in taken]
        taken.update(groups[pack])
    groups[PACKS[-1][0]] += [f for f in files if f not in taken]
    return groups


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

    files = []
    for dirpath, _, names in os.walk(a.resources):
        for n in names:
            rel = os.path.relpath(os.path.join(dirpath, n), a.resources)
            if rel.startswith(("res/", "sounds_ogg/")) and not rel.startswith("res/2x/"):
                files.append(rel)
    groups = group_files(a.resources, sorted(files))
    groups["home"] += HOME_FONTS
    groups[PACKS[-1][0]] += LATER_FONTS
    packs = []
    for name, _, _ in PACKS:
        rest, ones, twos = split_pictures(a.resources, groups[name])
        if name == PACKS[-1][0]:
            twos += [twin_of(f) for f in ONE_DENSITY if os.path.isfile(os.path.join(a.resources, twin_of(f)))]
        pack = write_pack(os.path.join(out, "packs"), name, a.resources, rest)
        # Its pictures at each density: the page fetches those of the density it launches with.
        pack["pictures"] = {"1": write_pack(os.path.join(out, "packs"), name + "-1x", a.resources, ones),
                            "2": write_pack(os.path.join(out, "packs"), name + "-2x", a.resources, twos)} if ones else None
        packs.append(pack)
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
