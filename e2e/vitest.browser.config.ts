// User paths through the built interface in Debian's Chromium, driven by Playwright.
// Run from ui/: npx vitest run --config ../e2e/vitest.browser.config.ts (after building ui/dist).
import { defineConfig } from 'vitest/config';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: dirname(fileURLToPath(import.meta.url)),
  test: {
    name: 'e2e-browser',
    environment: 'node',
    include: ['browser/**/*.e2e.ts'],
    // One Chromium at a time: the machine has two cores.
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
