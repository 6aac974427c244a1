#!/usr/bin/env bash
# Renders every scene file, as its screen shows it, at 960x640 (3:2), 1136x640 (16:9), 1024x768 (4:3),
# 2400x1080 (20:9) and 800x1280 (portrait) into the contact sheets in docs/, each with the pictures the
# toy picks there (1x at 960x640, 1136x640 and 800x1280; 2x at 1024x768 and 2400x1080), plus
# 1136x640 with the 2x pictures, and every instrument mid-play (fingers down, notes flying, animals
# reacting) at 1136x640. Run after a build (tools/run.sh or cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
preview=build/default/tools/preview/scene-preview
[ -x "$preview" ] || { echo "contact-sheet: build first ($preview is missing)" >&2; exit 1; }
for size in 960x640 1136x640 1024x768 2400x1080 800x1280; do
  "$preview" --size "$size" --contact-sheet "docs/contact-sheet-$size.png" content/scenes/*.csb 2>/dev/null
  echo "docs/contact-sheet-$size.png"
done
"$preview" --size 1136x640 --density 2 --contact-sheet docs/contact-sheet-1136x640-2x.png content/scenes/*.csb 2>/dev/null
echo docs/contact-sheet-1136x640-2x.png
playing=()
for screen in Xylo Drums Piano Brass Perc Chimes Strings Bells Sax Harp Guitar; do
  playing+=("content/scenes/${screen}Scene.csb")
done
"$preview" --size 1136x640 --play --contact-sheet docs/contact-sheet-playing-1136x640.png "${playing[@]}" 2>/dev/null
echo docs/contact-sheet-playing-1136x640.png
