#!/usr/bin/env bash
# Project file benchmark in the real application under Xvfb (see e2e/bench/project.bench.ts):
# portable save of BENCH_TOTAL_MB (default 1024) MB of originals against cp, the memory it adds,
# and opening the file again.
# Usage: scripts/bench-project.sh [build folder]   (default $ALBORA_BUILD_DIR, else build/native)
# Other settings: BENCH_REPEATS (saves, default 3), BENCH_OPEN_REPEATS (opens, default 2).
# Needs about 3 × BENCH_TOTAL_MB of free disk in the temporary folder while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
export ALBORA_BUILD_DIR
[ -x "$ALBORA_BUILD_DIR/albora" ] || { echo "no application at $ALBORA_BUILD_DIR/albora: build it first (make native)" >&2; exit 1; }
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
exec ui/node_modules/.bin/tsx e2e/bench/project.bench.ts
