#!/usr/bin/env bash
# Cover drag benchmark in the real application; see e2e/bench/cover.bench.ts.
set -euo pipefail
cd "$(dirname "$0")/.."
export ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
exec ui/node_modules/.bin/tsx e2e/bench/cover.bench.ts
