import { describe, expect, it } from 'vitest';
import { coverGeometry } from './coverGeometry';
import { exportPixelSize } from './exportPixelSize';
import { clampCrop, coverImageBox, rotationCoverFactor } from './photoFit';
import { pageHeightRef, parseSize, spacingFromSettings } from './size';

describe('album sizes and spacing', () => {
  it.each([
    ['10x10', 10, 10],
    ['12x8', 12, 8],
    ['9.84252x9.84252', 9.84252, 9.84252],
    ['8.5x11x3', 8.5, 11],
    ['', 10, 10],
    ['12', 10, 10],
    ['0x8', 10, 10],
    ['12x-8', 10, 10],
    ['wide x tall', 10, 10],
    [undefined, 10, 10],
  ])('reads %j as %f × %f inches', (size, width, height) => {
    expect(parseSize(size)).toEqual({ width, height });
  });

  it.each([
    [{ size: '10x10', margin: 10, gap: 5 }, { mX: 2.5, mY: 2.5, gX: 0.625, gY: 0.625, pageRatio: 1 }],
    [{ size: '12x8', margin: 10, gap: 5 }, { mX: 2.5, mY: 3.75, gX: 0.625, gY: 0.9375, pageRatio: 1.5 }],
    [{ size: '10x10', margin: 0, gap: 0 }, { mX: 0, mY: 0, gX: 0, gY: 0, pageRatio: 1 }],
    [{ size: 'junk' }, { mX: 0, mY: 0, gX: 0, gY: 0, pageRatio: 1 }],
  ])('derives the spacing record of %j', (settings, expected) => {
    const spacing = spacingFromSettings(settings);
    for (const [key, value] of Object.entries(expected)) expect(spacing[key as keyof typeof spacing]).toBeCloseTo(value, 12);
  });

  it('makes a page 400 reference pixels wide and 400 × H ÷ W high', () => {
    expect(pageHeightRef('10x10')).toBe(400);
    expect(pageHeightRef('12x8')).toBeCloseTo(266.667, 3);
  });
});

describe('clampCrop', () => {
  it.each([
    ['a photo of the frame\'s aspect at scale 1', { x: 37, y: -80 }, 400, 200, 2, 1, { x: 0, y: 0 }],
    ['a square photo at scale 2 in a 400 × 400 frame, beyond the limits', { x: 500, y: -500 }, 400, 400, 1, 2, { x: 200, y: -200 }],
    ['a square photo at scale 2 in a 400 × 400 frame, inside the limits', { x: 150, y: -20 }, 400, 400, 1, 2, { x: 150, y: -20 }],
    ['a wide photo in a tall frame', { x: -260, y: 12 }, 200, 400, 1.5, 1, { x: -200, y: 0 }],
    ['a tall photo in a wide frame', { x: 12, y: 900 }, 400, 200, 0.5, 1, { x: 0, y: 300 }],
    ['a scale below 1, read as 1', { x: 300, y: 0 }, 200, 400, 1.5, 0.5, { x: 200, y: 0 }],
    ['a missing crop', undefined, 400, 400, 1.5, 1, { x: 0, y: 0 }],
    ['non-numeric offsets', { x: 'left' as unknown as number, y: Number.NaN }, 400, 400, 1.5, 2, { x: 0, y: 0 }],
    ['a frame without width', { x: 5, y: 7 }, 0, 100, 1, 1, { x: 5, y: 7 }],
    ['a photo without aspect', { x: 5, y: 7 }, 100, 100, 0, 1, { x: 5, y: 7 }],
  ])('limits %s', (_case, crop, fw, fh, aspect, scale, expected) => {
    expect(clampCrop(crop, fw, fh, aspect, scale)).toEqual(expected);
  });
});

describe('rotationCoverFactor', () => {
  it.each([
    [90, 400, 200, 2],
    [-90, 400, 200, 2],
    [0, 400, 200, 1],
    [0, 123, 456, 1],
    [45, 100, 100, Math.SQRT2],
    [30, 300, 100, Math.cos(Math.PI / 6) + 3 * 0.5],
    [180, 400, 200, 1],
    [90, 0, 200, 1],
    [90, 400, -1, 1],
  ])('at %f° in a %f × %f frame is %f', (angle, fw, fh, factor) => {
    expect(rotationCoverFactor(angle, fw, fh)).toBeCloseTo(factor, 12);
  });
});

describe('coverImageBox', () => {
  it('covers an unrotated region and clamps the offset to the spare image', () => {
    expect(coverImageBox({ rw: 10, rh: 5 }, 1, 1, { x: 3, y: 4 }, 0)).toEqual({ iw: 10, ih: 10, crop: { x: 0, y: 2.5 } });
    expect(coverImageBox({ rw: 10, rh: 5 }, 1, 2, { x: 3, y: 4 }, 0)).toEqual({ iw: 20, ih: 20, crop: { x: 3, y: 4 } });
    expect(coverImageBox({ rw: 10, rh: 5 }, undefined, undefined, undefined, undefined)).toEqual({ iw: 10, ih: 10, crop: { x: 0, y: 0 } });
  });

  it('clamps along the image axes when rotated a quarter turn', () => {
    const box = coverImageBox({ rw: 10, rh: 5 }, 2, 1, { x: 3, y: 4 }, 90);
    // The rotated region's bounds are 5 wide and 10 high; a 2:1 image 10 high is 20 long,
    // lying along the region's y axis: it may move 7.5 that way and not at all sideways.
    expect(box.ih).toBeCloseTo(10, 12);
    expect(box.iw).toBeCloseTo(20, 12);
    expect(box.crop.x).toBeCloseTo(0, 12);
    expect(box.crop.y).toBeCloseTo(4, 12);
  });

  it('grows the image to cover the region at any angle', () => {
    const { iw, ih } = coverImageBox({ rw: 8, rh: 6 }, 4 / 3, 1, null, 30);
    const c = Math.cos(Math.PI / 6);
    const s = 0.5;
    expect(ih).toBeCloseTo(Math.max(s * 8 + c * 6, (c * 8 + s * 6) / (4 / 3)), 12);
    expect(iw / ih).toBeCloseTo(4 / 3, 12);
  });
});

describe('coverGeometry', () => {
  it('lays out a 10 × 10 inch cover with the default spine', () => {
    const g = coverGeometry('10x10', 0.75);
    expect(g).toEqual({
      W: 22.75,
      H: 10,
      back: { x: 0, y: 0, w: 11, h: 10 },
      spineRect: { x: 11, y: 0, w: 0.75, h: 10 },
      front: { x: 11.75, y: 0, w: 11, h: 10 },
      backPage: { x: 1, y: 0, w: 10, h: 10 },
      frontPage: { x: 11.75, y: 0, w: 10, h: 10 },
      trimLeft: 1,
      trimRight: 21.75,
    });
    // A new cover's logo sits at the centre of the back page.
    expect(((g.backPage.x + g.backPage.w / 2) / g.W) * 100).toBeCloseTo(26.37, 2);
  });

  it.each([
    [undefined, 0.75],
    [0, 0.75],
    [Number.NaN, 0.75],
    [0.05, 0.1],
    [-2, 0.1],
    [2, 2],
  ])('reads a spine width of %f as %f', (spine, used) => {
    expect(coverGeometry('10x10', spine).spineRect.w).toBe(used);
  });

  it('takes the page size from the size text, falling back to 10 × 10', () => {
    expect(coverGeometry('12x8', 0.75)).toMatchObject({ W: 26.75, H: 8, frontPage: { x: 13.75, w: 12 } });
    expect(coverGeometry('garbage', 1).W).toBe(23);
  });
});

describe('exportPixelSize', () => {
  it.each([
    ['10x10', 300, 6000, 3000],
    ['10x10', 100, 2000, 1000],
    ['12x8', 300, 7200, 2400],
    ['9.84252x9.84252', 300, 5906, 2953],
    ['8.5x11', 72, 1224, 792],
    ['oops', 300, 6000, 3000],
  ])('prints a %s spread at %i DPI as %i × %i', (size, dpi, w, h) => {
    expect(exportPixelSize({ size }, dpi)).toEqual({ w, h });
  });
});
