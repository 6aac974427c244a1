#!/usr/bin/env python3
"""Checks the source layout: no source file of the program over 400 lines, and no folder that
includes one which includes it back, apart from the ties listed below. A folder is a top folder
of the toy (app, instruments, ...) or a module of the engine (engine/audio, ...), backends' sub-
folders counted with their module. Prints each fault and exits 1 when there is one.
usage: tools/check-layout.py"""
import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
AREAS = ["engine", "app", "instruments", "navigation", "extras", "helpers", "host", "runner"]
MAX_LINES = 400

# Includes the toy's design asks for, which may point back: every screen asks the application
# for the fitting and the catalogue, and each instrument builds its keys through MenuLayer.
TIED_HEADERS = {"app/AppShell.h", "navigation/MenuLayer.h"}
# The scene graph's folders: a node runs its actions and owns its listeners, and the actions and
# the dispatcher walk nodes.
TIED_FOLDERS = {frozenset(("engine/actions", "engine/scene")), frozenset(("engine/events", "engine/scene"))}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder(path):
    parts = os.path.dirname(path).split("/")
    return "/".join(parts[:2]) if parts[0] == "engine" else parts[0]


def sources():
    for area in AREAS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, area)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp", ".c")):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def main():
    faults = []
    edges = collections.defaultdict(list)
    for path in sources():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        if len(lines) > MAX_LINES:
            faults.append(f"{path}: {len(lines)} lines (at most {MAX_LINES})")
        for line in lines:
            m = INCLUDE.match(line)
            if not m or m.group(1) in TIED_HEADERS or not os.path.isfile(os.path.join(ROOT, m.group(1))):
                continue
            a, b = folder(path), folder(m.group(1))
            if a != b and frozenset((a, b)) not in TIED_FOLDERS:
                edges[(a, b)].append(f"{path} -> {m.group(1)}")
    for (a, b), found in sorted(edges.items()):
        if a < b and (b, a) in edges:
            faults.append(f"{a} and {b} include each other: {found[0]}; {edges[(b, a)][0]}")
    for fault in faults:
        print("layout: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
