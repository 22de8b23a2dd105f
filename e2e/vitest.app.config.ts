// End-to-end tests and the bridge benchmark in the real application (WebDriver, Xvfb).
// Run from ui/:  npx vitest run --config ../e2e/vitest.app.config.ts
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: dirname(fileURLToPath(import.meta.url)),
  test: {
    include: ['app/**/*.e2e.ts'],
    benchmark: { include: ['bench/**/*.bench.ts'] },
    environment: 'node',
    // One application at a time: they share the machine's two cores.
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
