// Shared fixtures for the layout tests.
import { expect } from 'vitest';
import { spacingFromSettings } from './size';
import type { LayoutOptions, LayoutPhoto, Rect } from './types';

/** The album of the worked examples: "10x10", margin 10, gap 5. */
export const squareAlbum: LayoutOptions = {
  size: '10x10',
  spacing: spacingFromSettings({ size: '10x10', margin: 10, gap: 5 }),
};

export const photosOf = (...ratios: number[]): LayoutPhoto[] => ratios.map((aspectRatio) => ({ aspectRatio }));

/** A frame's rectangle rounded to two decimals, as the worked examples state them. */
export const rect2 = (frame: Rect & { photoIndex?: number }) => [
  frame.photoIndex,
  ...[frame.x, frame.y, frame.w, frame.h].map((v) => Math.round(v * 100) / 100),
];

export const rectOf = ({ x, y, w, h }: Rect) => ({ x, y, w, h });

/**
 * Frames as [photoIndex, x, y, w, h] within half a hundredth (plus float slack)
 * of values stated to two decimals, whichever way a half was rounded there.
 */
export function expectFramesNear(
  frames: readonly (Rect & { photoIndex?: number })[],
  expected: readonly (readonly number[])[],
): void {
  expect(frames.map((f) => f.photoIndex)).toEqual(expected.map((e) => e[0]));
  frames.forEach((frame, i) => {
    [frame.x, frame.y, frame.w, frame.h].forEach((value, j) => {
      expect(Math.abs(value - expected[i][j + 1])).toBeLessThanOrEqual(0.005 + 1e-9);
    });
  });
}
