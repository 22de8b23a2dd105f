import { describe, expect, it } from 'vitest';
import { newCover } from '../../documents/newRecords';
import { coverGeometry } from '../../layout/coverGeometry';
import { dragPosition, fitZoom, frontRegion, MAX_ZOOM, MIN_ZOOM, photoScaleStep, presetTextPosition, resizedLogoScale, sameCoverForRegions, snapTo, zoomFromPercent, zoomPercent, zoomStep } from './coverDesign';

const g = coverGeometry('10x10', 0.75);

describe('cover regions', () => {
  it('lays a 10 × 10 album out with the default spine', () => {
    expect(g.W).toBe(22.75);
    expect([g.spineRect.x, g.spineRect.x + g.spineRect.w]).toEqual([11, 11.75]);
    expect([g.trimLeft, g.trimRight]).toEqual([1, 21.75]);
  });

  it.each([
    ['front', { x: 11, y: 0, w: 11.75, h: 10 }],
    [undefined, { x: 11, y: 0, w: 11.75, h: 10 }],
    ['color', { x: 11.75, y: 0, w: 11, h: 10 }],
  ] as const)('the front photo region with spine mode %s', (mode, region) => {
    expect(frontRegion(g, mode)).toEqual(region);
  });
});

describe('zoom', () => {
  it.each([
    [1, 1, 1.1],
    [1.1, 1, 1.2],
    [1.2, 1, 1.3],
    [2.9, 1, 3],
    [3, 1, null],
    [1, -1, null],
    [1.3, -1, 1.2],
    [undefined, 1, 1.1],
  ] as const)('photo scale %s stepped by %s gives %s', (scale, direction, next) => {
    expect(photoScaleStep(scale, direction)).toBe(next);
  });

  it('keeps exact tenths over many steps', () => {
    let scale = 1;
    for (let i = 0; i < 20; i += 1) scale = photoScaleStep(scale, 1) ?? scale;
    expect(scale).toBe(3);
    for (let i = 0; i < 7; i += 1) scale = photoScaleStep(scale, -1) ?? scale;
    expect(scale).toBe(2.3);
  });

  it('limits the workspace zoom to 10 … 300 % of actual size and fits the cover', () => {
    expect(zoomPercent(MIN_ZOOM)).toBe(10);
    expect(zoomPercent(MAX_ZOOM)).toBe(300);
    expect(zoomStep(MAX_ZOOM, 1)).toBe(MAX_ZOOM);
    expect(zoomPercent(zoomFromPercent(55))).toBe(55);
    expect(fitZoom(g, { width: 1000, height: 700 })).toBe(Math.round(Math.min(910 / (22.75 * 30), 610 / 300) * 100) / 100);
    expect(fitZoom(g, { width: 0, height: 0 })).toBe(0.29);
  });
});

describe('logo and title dragging', () => {
  const logoCentre = ((1 + 5) / 22.75) * 100;
  const titleCentre = ((11.75 + 5) / 22.75) * 100;

  it.each([
    ['snaps the logo to its page centre', 'logo', { x: 25, y: 30 }, { x: 2, y: 0 }, { x: 70, y: 68 }, { x: logoCentre, y: 30 }, true, false],
    ['snaps the title level with the logo', 'title', { x: 60, y: 60 }, { x: 0, y: 2.5 }, { x: 26, y: 63 }, { x: 60, y: 63 }, false, true],
    ['snaps the title to the sheet middle', 'title', { x: 52, y: 20 }, { x: -1, y: 0 }, { x: 26, y: 63 }, { x: 50, y: 20 }, true, false],
    ['keeps the title inside the sheet', 'title', { x: 90, y: 95 }, { x: 30, y: 30 }, { x: 26, y: 63 }, { x: 100, y: 100 }, false, false],
    ['leaves a point far from every target', 'title', { x: titleCentre, y: 20 }, { x: 10, y: 10 }, { x: 26, y: 63 }, { x: titleCentre + 10, y: 30 }, false, false],
  ] as const)('%s', (_name, what, start, delta, other, point, guideX, guideY) => {
    const moved = dragPosition(what, start, delta, g, other);
    expect(moved.point.x).toBeCloseTo(point.x);
    expect(moved.point.y).toBeCloseTo(point.y);
    expect(moved.guideX !== null).toBe(guideX);
    expect(moved.guideY !== null).toBe(guideY);
  });

  it('prefers the first of two equally near targets', () => {
    expect(snapTo(5, [4, 6])).toEqual({ value: 4, snapped: true });
    expect(snapTo(5, [3.4, 7])).toEqual({ value: 5, snapped: false });
  });

  it.each([
    [1, 32, 0, 1 + 32 / (10 * 0.32 * 30)],
    [1, -500, -500, 0.2],
    [5, 2000, 0, 6],
  ])('resizes a logo of %s by (%s, %s) to %s', (start, dx, dy, scale) => {
    expect(resizedLogoScale(start, dx, dy, g, 30)).toBeCloseTo(scale);
  });

  it('places the title at the front page centre, a fifth, half and four fifths down', () => {
    expect(presetTextPosition(g, 'top')).toEqual({ x: titleCentre, y: 20 });
    expect(presetTextPosition(g, 'bottom').y).toBeCloseTo(80);
  });
});

describe('whether the photo regions draw the same', () => {
  const cover = newCover({ size: '10x10', name: 'A' });
  it.each([
    ['the same cover', {}, true],
    ['the logo moved', { logoPos: { x: 20, y: 30 } }, true],
    ['the title moved', { textPos: { x: 70, y: 40 } }, true],
    ['the logo resized', { logoScale: 1.5 }, true],
    ['the front photo panned', { frontCrop: { x: 1, y: 0 } }, false],
    ['the back turned to a colour', { backMode: 'color' }, false],
    ['the back photo zoomed', { backScale: 1.2 }, false],
    ['the front mirrored', { frontFlipH: true }, false],
    ['a field the cover did not have', { backRotation: 3 }, false],
  ] as const)('%s: %s', (_name, changes, same) => {
    expect(sameCoverForRegions(cover, { ...cover, ...changes })).toBe(same);
  });

  it('a field taken away counts', () => {
    const { backScale: _gone, ...without } = { ...cover, backScale: 1.2 };
    expect(sameCoverForRegions({ ...cover, backScale: 1.2 }, without as typeof cover)).toBe(false);
  });
});
