#!/usr/bin/env bash
# Takes the README's screenshots from the real application under Xvfb (its own display, through
# WebDriver) and writes them to docs/screenshots/. Builds first unless BUILD is given ready.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/native}
[ -x "$build/albora" ] || nice make native
cd ui
ALBORA_BUILD_DIR="$PWD/../$build" ALBORA_SHOTS_DIR="$PWD/../docs/screenshots" \
  nice npx vitest run --config ../e2e/vitest.screenshots.config.ts
ls -l ../docs/screenshots
