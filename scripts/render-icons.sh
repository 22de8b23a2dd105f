#!/usr/bin/env bash
# Renders the application icon (native/data/icons/com.albora.app.svg) into the PNG sizes of the
# hicolor theme. The PNGs are committed; run this again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/../native/data/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (scripts/bootstrap.sh installs librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" com.albora.app.svg -o "hicolor/${size}x${size}/apps/com.albora.app.png"
done
