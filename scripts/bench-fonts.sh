#!/usr/bin/env bash
# bench-fonts.sh [BUILD_DIR] [FAMILIES]
#
# The installed-font listing behind list_system_fonts with many families (default 3,000) in a
# fontconfig configuration of their own under build/bench-fonts. Target: under 200 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/native}
cmake --build "$BUILD" --target albora_font_list_bench -j2 >/dev/null
exec "$BUILD/bench/styling/albora_font_list_bench" "${2:-3000}" "$PWD/build/bench-fonts"
