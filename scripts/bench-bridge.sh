#!/usr/bin/env bash
# Bridge benchmark in the real application under Xvfb (see e2e/bench/bridge.bench.ts): the scheme
# transport beside the bridge module, then the import benchmark (bench-import.sh) over each, one table.
# BENCH_IMPORT=0 leaves the import out; BENCH_RUNS (default 5) sets its cold runs; BENCH_SCHEME=0
# measures the bridge module alone.
# Usage: scripts/bench-bridge.sh [build folder]   (default $ALBORA_BUILD_DIR, else build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
export ALBORA_BUILD_DIR
[ -x "$ALBORA_BUILD_DIR/albora" ] || { echo "no application at $ALBORA_BUILD_DIR/albora: build it first (make native)" >&2; exit 1; }
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
exec ui/node_modules/.bin/tsx e2e/bench/bridge.bench.ts
