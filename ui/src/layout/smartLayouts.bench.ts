// Rerunnable timing of the "Edge to Edge" search: cd ui && npx vitest bench --run --project node
import { bench, describe } from 'vitest';
import { mixedPhotos } from './benchPhotos';
import { spacingFromSettings } from './size';
import { smartLayouts } from './smartLayouts';

const options = { size: '10x10', spacing: spacingFromSettings({ size: '10x10', margin: 10, gap: 5 }) };
// Long enough runs for a steady median on a busy two-core machine.
const timing = { time: 2000, warmupTime: 500 };

for (const count of [6, 12, 24]) {
  describe(`smartLayouts, ${count} photos`, () => {
    const plain = mixedPhotos(count, 7);
    // About a quarter of the photos are padded squares, so the squared search runs too.
    const padded = mixedPhotos(count, 7, 0.25);
    bench('mixed ratios', () => {
      smartLayouts(plain, options);
    }, timing);
    bench('mixed ratios with padded squares', () => {
      smartLayouts(padded, options);
    }, timing);
  });
}
