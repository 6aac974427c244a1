#!/usr/bin/env bash
# Renders every scene file, as its screen shows it, at 1136x640, 1024x768 and 2400x1080 into the contact
# sheets in docs/, and every instrument mid-play (fingers down, notes flying, animals reacting)
# at 1136x640. Run after a build (tools/run.sh or cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
preview=build/default/tools/preview/scene-preview
[ -x "$preview" ] || { echo "contact-sheet: build first ($preview is missing)" >&2; exit 1; }
for size in 1136x640 1024x768 2400x1080; do
  "$preview" --size "$size" --contact-sheet "docs/contact-sheet-$size.png" content/scenes/*.csb 2>/dev/null
  echo "docs/contact-sheet-$size.png"
done
playing=()
for screen in Xylo Drums Piano Brass Perc Chimes Strings Bells Sax Harp Guitar; do
  playing+=("content/scenes/${screen}Scene.csb")
done
"$preview" --size 1136x640 --play --contact-sheet docs/contact-sheet-playing-1136x640.png "${playing[@]}" 2>/dev/null
echo docs/contact-sheet-playing-1136x640.png
