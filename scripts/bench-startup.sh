#!/usr/bin/env bash
# Startup benchmark in the real application under Xvfb, without WebDriver (see
# e2e/bench/startup.bench.ts): ten starts, each timed from launch to the welcome screen's first paint.
# Usage: scripts/bench-startup.sh [build folder]   (default $ALBORA_BUILD_DIR, else build/native)
# BENCH_STARTS=<n> sets the number of starts (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
export ALBORA_BUILD_DIR
[ -x "$ALBORA_BUILD_DIR/albora" ] || { echo "no application at $ALBORA_BUILD_DIR/albora: build it first (make native)" >&2; exit 1; }
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
exec ui/node_modules/.bin/tsx e2e/bench/startup.bench.ts
