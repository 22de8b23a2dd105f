import { describe, expect, it } from 'vitest';
import { effectiveDpi } from './effectiveDpi';

describe('effective print resolution of a photo in a frame', () => {
  it.each([
    // original px, frame inches, zoom, dpi
    ['3000 × 2000 filling a 10 × 6.667 in frame exactly', { width: 3000, height: 2000 }, { width: 10, height: 20 / 3 }, 1, 300],
    ['wide photo in a square frame: the height sets the fit', { width: 6000, height: 2000 }, { width: 5, height: 5 }, 1, 400],
    ['tall photo in a wide frame: the width sets the fit', { width: 2000, height: 3000 }, { width: 10, height: 5 }, 1, 200],
    ['zoomed in twice halves it', { width: 3000, height: 3000 }, { width: 5, height: 5 }, 2, 300],
    ['a zoom below 1 reads as 1', { width: 3000, height: 3000 }, { width: 5, height: 5 }, 0.5, 600],
  ])('%s', (_, original, frame, zoom, expected) => {
    expect(effectiveDpi(original, frame, zoom)).toBeCloseTo(expected, 6);
  });

  it.each([
    ['unknown original', null, { width: 5, height: 5 }],
    ['empty original', { width: 0, height: 100 }, { width: 5, height: 5 }],
    ['collapsed frame', { width: 100, height: 100 }, { width: 0, height: 5 }],
  ])('%s gives no figure', (_, original, frame) => {
    expect(effectiveDpi(original, frame)).toBeNull();
  });
});
