#!/usr/bin/env bash
# bench-relink.sh [BUILD_DIR] [PHOTOSET_DIR]
#
# Relinking 300 moved originals through the native commands, cold and warm rendition cache.
# COUNT sets the number of photos. The photo set is built with
# ../shared/photoset/make-photoset.sh into build/photoset when not given.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/native}
PHOTOS=${2:-build/photoset}
if ! ls "$PHOTOS"/*.jpg >/dev/null 2>&1; then
  ../shared/photoset/make-photoset.sh "$PHOTOS"
fi
cmake --build "$BUILD" --target albora_relink_bench -j2 >/dev/null
exec "$BUILD/bench/documents/albora_relink_bench" "$PHOTOS" "${COUNT:-300}" build/bench-relink
