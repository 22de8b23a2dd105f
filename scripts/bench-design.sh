#!/usr/bin/env bash
# Album design benchmark in the real application under Xvfb (see e2e/bench/design.bench.ts).
# Usage: scripts/bench-design.sh [build folder]   (default $ALBORA_BUILD_DIR, else build/native)
# PHOTOS=<folder> picks the photo set (default build/photoset, made on first use);
# BENCH_COUNTS="300 1000" the photo counts. Run it alone on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
export ALBORA_BUILD_DIR
[ -x "$ALBORA_BUILD_DIR/albora" ] || { echo "no application at $ALBORA_BUILD_DIR/albora: build it first (make native)" >&2; exit 1; }
PHOTOS=$(realpath -m "${PHOTOS:-build/photoset}")
export PHOTOS
[ -f "$PHOTOS/MANIFEST.tsv" ] || ../shared/photoset/make-photoset.sh "$PHOTOS"
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
uptime
exec ui/node_modules/.bin/tsx e2e/bench/design.bench.ts
