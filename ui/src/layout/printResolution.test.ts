import { describe, expect, it } from 'vitest';
import { album, albumSettings, frame, photo, spread } from './albumFixtures';
import { newCover } from '../documents/newRecords';
import { coverPhotoDpi, dpiLevel, dpiTooltip, emptyFrames, frameDpi, lowResolutionFrames, printPixels } from './printResolution';

const page = { width: 10, height: 10 };

describe('effective resolution of a framed photo', () => {
  it.each([
    // frame (percent of a 10 × 10 in page), original px, dpi
    ['a 3000 px square original across a 5 in frame', { w: 50, h: 50 }, { width: 3000, height: 3000 }, 600],
    ['a wide original in a square frame: its height fits', { w: 50, h: 50 }, { width: 6000, height: 2000 }, 400],
    ['a crop of a tall original into a wide frame: its width fits', { w: 100, h: 50 }, { width: 2000, height: 3000 }, 200],
    ['zoomed 2×: half the pixels over the same inches', { w: 50, h: 50, scale: 2 }, { width: 3000, height: 3000 }, 300],
    ['a zoom under 1 reads as 1', { w: 50, h: 50, scale: 0.4 }, { width: 3000, height: 3000 }, 600],
    ['90° in a square frame changes nothing', { w: 50, h: 50, rotation: 90 }, { width: 3000, height: 3000 }, 600],
    // 10 × 5 in frame: the photo is drawn 2× larger so that turned it still covers the frame.
    ['90° in a 2:1 frame needs twice the zoom', { w: 100, h: 50, rotation: 90 }, { width: 3000, height: 1500 }, 150],
    ['-90° and 270° the same', { w: 100, h: 50, rotation: -90 }, { width: 3000, height: 1500 }, 150],
    ['180° changes nothing', { w: 100, h: 50, rotation: 180 }, { width: 3000, height: 1500 }, 300],
    ['a zoom and a turn multiply', { w: 100, h: 50, rotation: 90, scale: 1.5 }, { width: 3000, height: 1500 }, 100],
  ])('%s', (_, f, pixels, dpi) => {
    expect(frameDpi(f, page, pixels)).toBeCloseTo(dpi, 6);
  });

  it('has no figure without pixels or for a collapsed frame', () => {
    expect(frameDpi({ w: 50, h: 50 }, page, null)).toBeNull();
    expect(frameDpi({ w: 0, h: 50 }, page, { width: 100, height: 100 })).toBeNull();
  });

  it.each([
    ['upright size kept', 1.5, { width: 3000, height: 2000 }, { width: 3000, height: 2000 }],
    ['a size read before orientation is turned', 1.5, { width: 2000, height: 3000 }, { width: 3000, height: 2000 }],
    ['a tall photo likewise', 0.75, { width: 4000, height: 3000 }, { width: 3000, height: 4000 }],
    ['square photos keep it', 1, { width: 4000, height: 3000 }, { width: 4000, height: 3000 }],
    ['unknown', 1.5, null, null],
    ['empty', 1.5, { width: 0, height: 10 }, null],
  ])('print pixels: %s', (_, aspectRatio, pixels, expected) => {
    expect(printPixels({ aspectRatio }, pixels)).toEqual(expected);
  });
});

describe('grading against the print thresholds', () => {
  it.each([
    [300, null],
    [200, null],
    [199.6, 'soft'],
    [150, 'soft'],
    [149.9, 'poor'],
    [12, 'poor'],
    [null, null],
    [Number.NaN, null],
  ])('%s DPI → %s', (dpi, level) => {
    expect(dpiLevel(dpi)).toBe(level);
  });

  it('tooltip rounds the figure', () => {
    expect(dpiTooltip(141.6)).toBe('Prints at 142 DPI at this size');
  });
});

describe('frames of an album that print soft', () => {
  const sharp = photo('sharp', 1);
  const soft = photo('soft', 1);
  const poor = photo('poor', 1);
  const preview = photo('preview', 1);
  const pixels: Record<string, { width: number; height: number }> = {
    sharp: { width: 3000, height: 3000 },
    soft: { width: 900, height: 900 }, // 180 DPI over 5 in
    poor: { width: 600, height: 600 }, // 120 DPI over 5 in
    preview: { width: 1600, height: 1600 }, // a display image only: 320 DPI, then zoomed 2× → 160
  };
  const frames = {
    a: frame('left', [0, 0, 50, 50], sharp),
    b: frame('left', [50, 0, 50, 50], soft),
    c: frame('right', [0, 0, 50, 50], poor),
    d: frame('right', [50, 50, 50, 50], preview, { scale: 2 }),
    e: frame('right', [0, 50, 50, 50]),
    f: frame('left', [0, 50, 50, 50], photo('gone', 1)),
  };
  const doc = album(
    [spread('s1', [frames.a, frames.b]), spread('s2', [frames.f], [frames.c, frames.d, frames.e])],
    [sharp, soft, poor, preview],
    albumSettings({ size: '10x10' }),
  ).document;

  it('lists each soft or poor frame with its spread, page and level', () => {
    const found = lowResolutionFrames(doc, (p) => pixels[p.id] ?? null).map((r) => [r.spreadId, r.page, r.frameId, Math.round(r.dpi), r.level]);
    expect(found).toEqual([
      ['s1', 'left', frames.b.id, 180, 'soft'],
      ['s2', 'right', frames.c.id, 120, 'poor'],
      ['s2', 'right', frames.d.id, 160, 'soft'],
    ]);
  });

  it('follows a frame grown past what its photo holds', () => {
    const grown = { ...doc, spreads: [spread('s1', [{ ...frames.a, w: 100, h: 100 }])] };
    expect(lowResolutionFrames(grown, () => ({ width: 1200, height: 1200 })).map((r) => [Math.round(r.dpi), r.level])).toEqual([[120, 'poor']]);
  });

  it('lists frames without a photo, or with one no longer in the album, as empty', () => {
    expect(emptyFrames(doc)).toEqual([
      { spreadId: 's2', page: 'left', frameId: frames.f.id },
      { spreadId: 's2', page: 'right', frameId: frames.e.id },
    ]);
  });
});

describe('cover photos that print soft', () => {
  // A 10 × 10 in album: the back with its turn-in is 11 × 10 in; the front wraps the 0.75 in spine, 11.75 × 10 in.
  const settings = albumSettings({ size: '10x10' });
  const base = { ...newCover(settings), id: 'cover' };
  const back = photo('back', 1.1);
  const front = photo('front', 1);
  const pixels: Record<string, { width: number; height: number }> = { back: { width: 1650, height: 1500 }, front: { width: 1000, height: 1000 } };

  it.each([
    ['the back over its region', base, 'back', { width: 1650, height: 1500 }, 150],
    ['the back zoomed 2×', { ...base, backScale: 2 }, 'back', { width: 1650, height: 1500 }, 75],
    ['a square front wrapping the spine', base, 'front', { width: 1000, height: 1000 }, 1000 / 11.75],
    ['a square front beside a coloured spine', { ...base, spineMode: 'color' as const }, 'front', { width: 1000, height: 1000 }, 1000 / 11],
    ['a turned photo needs more zoom to cover', { ...base, frontRotation: 90, spineMode: 'color' as const }, 'front', { width: 1100, height: 1000 }, 1000 / 11],
  ] as const)('%s', (_, cover, side, size, dpi) => {
    expect(coverPhotoDpi('10x10', cover, side, size)).toBeCloseTo(dpi, 6);
  });

  it('lists them under the cover with their side, leaving out a back shown as a colour', () => {
    const cover = { ...base, backImageId: back.id, frontImageId: front.id };
    const of = (c: typeof cover) =>
      lowResolutionFrames(album([c, spread('s1', [])], [back, front], settings).document, (p) => pixels[p.id]).map((r) => [r.spreadId, r.page, r.frameId, Math.round(r.dpi), r.level]);
    expect(of(cover)).toEqual([
      ['cover', 'back', 'cover-back', 150, 'soft'],
      ['cover', 'front', 'cover-front', 85, 'poor'],
    ]);
    expect(of({ ...cover, backMode: 'color' })).toEqual([['cover', 'front', 'cover-front', 85, 'poor']]);
  });
});
