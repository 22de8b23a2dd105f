import { bench, describe } from 'vitest';
import { mixedPhotos } from './benchPhotos.ts';
import { spacingFromSettings } from './size.ts';
import { smartLayouts } from './smartLayouts.ts';

const options = { size: '10x10', spacing: spacingFromSettings({ size: '10x10', margin: 10, gap: 5 }) };

for (const count of [6, 12, 24]) {
  describe(`smartLayouts, ${count} photos`, () => {
    const plain = mixedPhotos(count, 7);
    // About a quarter of the photos are padded squares, so both searches run.
    const padded = mixedPhotos(count, 7, 0.25);
    bench('mixed ratios', () => {
      smartLayouts(plain, options);
    });
    bench('mixed ratios with padded squares', () => {
      smartLayouts(padded, options);
    });
  });
}
