#!/usr/bin/env bash
# Export benchmark in the real application with its references in the same run (a libvips
# pipeline and the print compositor alone on the same spread); see e2e/bench/export.bench.ts.
# Run alone on a quiet machine; it prints the load average first.
#   ALBORA_BENCH_EXPORT_SPREADS=30 scripts/bench-export.sh   the full album (default 6 spreads;
#   0: the one-spread measurement only)
set -euo pipefail
cd "$(dirname "$0")/.."
export ALBORA_BUILD_DIR=$(realpath -m "${1:-${ALBORA_BUILD_DIR:-build/native}}")
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
exec ui/node_modules/.bin/tsx e2e/bench/export.bench.ts
