#!/usr/bin/env bash
# Load benchmark of the proof service on loopback (see proof-service/bench/load.ts): 200 concurrent
# viewers of a public proof page and 20 concurrent uploaders for BENCH_SECONDS (default 30), with
# the service's peak resident memory. Exits 1 when a request failed or memory passed 300 MB.
# Run it alone on a quiet machine: `scripts/bench-proof-service.sh`
set -euo pipefail
cd "$(dirname "$0")/../proof-service"
[ -d node_modules/autocannon ] || npm ci --silent
uptime
node --import tsx bench/load.ts
uptime
