#!/usr/bin/env bash
# Import benchmark in the real application under Xvfb (see e2e/bench/import.bench.ts).
# Usage: scripts/bench-import.sh [build folder]   (default $ALBORA_BUILD_DIR, else build/native)
# PHOTOS=<folder> picks the photo set (default build/photoset, made on first use);
# BENCH_COUNT=<n> the number of photos (default 300); BENCH_RUNS=<n> cold runs, medians reported (default 3);
# BENCH_WARM=1 imports the same photos again after each cold run, from the warm cache.
set -euo pipefail
cd "$(dirname "$0")/.."
ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
export ALBORA_BUILD_DIR
[ -x "$ALBORA_BUILD_DIR/albora" ] || { echo "no application at $ALBORA_BUILD_DIR/albora: build it first (make native)" >&2; exit 1; }
PHOTOS=$(realpath -m "${PHOTOS:-build/photoset}")
export PHOTOS
[ -f "$PHOTOS/MANIFEST.tsv" ] || ../shared/photoset/make-photoset.sh "$PHOTOS"
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
exec ui/node_modules/.bin/tsx e2e/bench/import.bench.ts
