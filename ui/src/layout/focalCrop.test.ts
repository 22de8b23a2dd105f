import { describe, expect, it } from 'vitest';
import type { Frame, InnerSpread, PhotoRecord } from '../documents/albumTypes';
import { focalCrop, spreadWithFocalCrops } from './focalCrop';
import { clampCrop } from './photoFit';
import { PAGE_WIDTH_REF, pageHeightRef } from './size';

/** Where the focus shows inside the frame, in fractions of the frame (0.5 is its centre). */
function focusInFrame(focus: { x: number; y: number }, fw: number, fh: number, aspect: number) {
  const crop = focalCrop(focus, fw, fh, aspect);
  const byHeight = aspect > fw / fh;
  const iw = byHeight ? fh * aspect : fw;
  const ih = byHeight ? fh : fw / aspect;
  // Image centre at frame centre + crop; the focus sits (focus - 0.5) of the image from it.
  return { x: 0.5 + (crop.x + (focus.x - 0.5) * iw) / fw, y: 0.5 + (crop.y + (focus.y - 0.5) * ih) / fh, crop };
}

describe('focalCrop', () => {
  const cases = [
    { name: 'landscape photo in a portrait frame, subject at the right', focus: { x: 0.85, y: 0.5 }, fw: 300, fh: 600, aspect: 1.5 },
    { name: 'landscape photo in a square frame, subject at the left edge', focus: { x: 0.05, y: 0.4 }, fw: 400, fh: 400, aspect: 16 / 9 },
    { name: 'portrait photo in a wide frame, face in the upper third', focus: { x: 0.5, y: 0.2 }, fw: 800, fh: 300, aspect: 2 / 3 },
    { name: 'portrait photo in a wide frame, subject at the bottom', focus: { x: 0.3, y: 0.95 }, fw: 900, fh: 400, aspect: 0.75 },
  ];
  it.each(cases)('$name: the subject stays inside the frame, as near its centre as the photo allows', ({ focus, fw, fh, aspect }) => {
    const placed = focusInFrame(focus, fw, fh, aspect);
    for (const at of [placed.x, placed.y]) {
      expect(at).toBeGreaterThan(0);
      expect(at).toBeLessThan(1);
    }
    // An ordinary crop: one the user's own panning could reach.
    expect(clampCrop(placed.crop, fw, fh, aspect)).toEqual(placed.crop);
    // Nearer the centre than the geometric crop would put it.
    const centredX = 0.5 + ((focus.x - 0.5) * (aspect > fw / fh ? fh * aspect : fw)) / fw;
    const centredY = 0.5 + ((focus.y - 0.5) * (aspect > fw / fh ? fh : fw / aspect)) / fh;
    expect(Math.hypot(placed.x - 0.5, placed.y - 0.5)).toBeLessThan(Math.hypot(centredX - 0.5, centredY - 0.5));
  });

  it.each([
    { name: 'centred focus', focus: { x: 0.5, y: 0.5 }, aspect: 1.5 },
    { name: 'no focus', focus: null, aspect: 1.5 },
    { name: 'a focus out of range', focus: { x: 2, y: -1 }, aspect: 1.5 },
    { name: 'same shape as the frame', focus: { x: 0.9, y: 0.9 }, aspect: 0.5 },
  ])('$name stays centred', ({ focus, aspect }) => {
    const crop = focalCrop(focus, 300, 600, aspect);
    expect(Math.abs(crop.x)).toBe(0);
    expect(Math.abs(crop.y)).toBe(0);
  });
});

describe('spreadWithFocalCrops', () => {
  const frame = (id: string, imageId: string | null, crop = { x: 0, y: 0 }): Frame => ({ id, x: 0, y: 0, w: 50, h: 100, imageId, crop, scale: 1 });
  const photo = (id: string, focus: PhotoRecord['focus']): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio: 1.5, focus });
  const spread: InnerSpread = { id: 's', bgLeft: '#fff', bgRight: '#fff', left: [frame('a', 'p1'), frame('b', 'p2', { x: 5, y: 0 })], right: [frame('c', 'p1'), frame('d', null)] };
  const photos = [photo('p1', { x: 0.9, y: 0.5 }), photo('p2', { x: 0.9, y: 0.5 })];

  it('sets first crops of fresh frames only, and only on the page asked for', () => {
    const both = spreadWithFocalCrops(spread, '10x10', photos);
    expect(both.left[0].crop.x).toBeLessThan(0);
    expect(both.left[1].crop).toEqual({ x: 5, y: 0 });
    expect(both.right[0].crop.x).toBeLessThan(0);
    expect(both.right[1]).toBe(spread.right[1]);
    const leftOnly = spreadWithFocalCrops(spread, '10x10', photos, 'left');
    expect(leftOnly.right).toBe(spread.right);
    // The crop is the frame's own shape's: a half-page-wide frame on a square page.
    const fw = 0.5 * PAGE_WIDTH_REF;
    expect(both.left[0].crop).toEqual(focalCrop({ x: 0.9, y: 0.5 }, fw, pageHeightRef('10x10'), 1.5));
  });

  it('leaves a spread alone when no photo has a focus', () => {
    expect(spreadWithFocalCrops(spread, '10x10', [photo('p1', null)])).toBe(spread);
  });
});
