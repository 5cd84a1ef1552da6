#!/usr/bin/env bash
# Renders the icon's PNG sizes for the hicolor theme; run after changing an SVG and commit the PNGs.
# The 16-pixel size has its own drawing on the pixel grid: the large one blurs there.
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "make-pngs.sh: needs rsvg-convert (librsvg2-bin)" >&2; exit 1; }
id=org.trackdeck.Trackdeck
for size in 16 22 24 32 48 64 128 256; do
  source=$id.svg
  [ "$size" -eq 16 ] && source=$id-16.svg
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$source" -o "hicolor/${size}x${size}/apps/$id.png"
done
