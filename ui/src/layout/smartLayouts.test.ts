import { describe, expect, it } from 'vitest';
import { mixedPhotos } from './benchPhotos';
import { arrangePage, arrangeSpread, fitPage, smartLayouts } from './smartLayouts';
import { firstDistinct, mergeSquaredVariations, splitAllowed } from './spreadSearch';
import { spacingFromSettings } from './size';
import { expectFramesNear, photosOf, rect2, squareAlbum } from './testSupport';
import type { PlacedFrame, SpreadVariation } from './types';

describe('worked examples on a 10x10 album, margin 10, gap 5', () => {
  it('three photos of ratio 1.5 give four variations, the tie going to the earlier split', () => {
    const variations = smartLayouts(photosOf(1.5, 1.5, 1.5), squareAlbum);
    expect(variations).toHaveLength(4);
    const [first, second] = variations;
    expect(first.score).toBe(second.score);
    expect(first.score).toBeCloseTo(1.01609, 5);
    expect([first.leftCount, first.rightCount]).toEqual([1, 2]);
    expect(first.left.map(rect2)).toEqual([[0, 2.5, 2.5, 95, 95]]);
    expect(first.right.map(rect2)).toEqual([
      [1, 2.5, 2.5, 95, 46.88],
      [2, 2.5, 50.63, 95, 46.88],
    ]);
    expect(first.right[0].h).toBe(46.875);
    expect(first.right[1].y).toBe(50.625);
    expect([second.leftCount, second.rightCount]).toEqual([2, 1]);
    expect(second.left.map((f) => [f.photoIndex, f.x, f.y, f.w, f.h])).toEqual([
      [0, 2.5, 2.5, 95, 46.875],
      [1, 2.5, 50.625, 95, 46.875],
    ]);
    expect(second.right.map((f) => [f.photoIndex, f.x, f.y, f.w, f.h])).toEqual([[2, 2.5, 2.5, 95, 95]]);
  });

  it('five photos give nine variations led by the stated frames', () => {
    const variations = smartLayouts(photosOf(1.5, 0.6667, 0.6667, 1.5, 1.5), squareAlbum);
    expect(variations).toHaveLength(9);
    expectFramesNear(variations[0].left, [
      [0, 2.5, 2.5, 95, 44.12],
      [1, 2.5, 47.87, 46.88, 49.63],
      [2, 50.62, 47.87, 46.88, 49.63],
    ]);
    expectFramesNear(variations[0].right, [
      [3, 2.5, 2.5, 95, 46.88],
      [4, 2.5, 50.62, 95, 46.88],
    ]);
  });

  it('placed frames carry their layout fields and the variation its summary', () => {
    const [variation] = smartLayouts(photosOf(1.5, 1.5, 1.5), squareAlbum);
    expect(variation.spacingApplied).toBe(true);
    expect(variation.sizeRatio).toBeCloseTo((95 * 95) / (95 * 46.875), 12);
    expect(variation.left[0]).toMatchObject({ photoRatio: 1.5, preserveAspect: false });
    // A 1.5 photo in a square frame: |ln(1 / 1.5)|, orientations do not disagree (1 is not > 1.1).
    expect(variation.left[0].cropCost).toBeCloseTo(Math.log(1.5), 12);
    expect(variation.backgroundCrop).toBeUndefined();
  });
});

describe('the spread search', () => {
  it('gives nothing for no photos', () => {
    expect(smartLayouts([], squareAlbum)).toEqual([]);
    expect(arrangeSpread([], squareAlbum)).toEqual([]);
    expect(arrangePage([], squareAlbum)).toEqual([]);
  });

  it('puts a single photo in the whole left content box and nothing on the right', () => {
    const variations = smartLayouts(photosOf(0.75), squareAlbum);
    expect(variations).toHaveLength(1);
    const [only] = variations;
    expect(only.left.map(rect2)).toEqual([[0, 2.5, 2.5, 95, 95]]);
    expect(only.right).toEqual([]);
    expect([only.leftCount, only.rightCount]).toEqual([1, 0]);
    expect(only.score).toBeUndefined();
    // An orientation mismatch (portrait photo, square frame is not > 1.1) costs only the log ratio.
    expect(only.left[0].cropCost).toBeCloseTo(Math.log(1 / 0.75), 12);
  });

  it.each([2, 3, 4, 5, 7, 8, 10, 13])('keeps photo order with %i photos: left 0 … k−1, right k … n−1', (n) => {
    for (const variation of smartLayouts(mixedPhotos(n, n * 31, 0.3), squareAlbum)) {
      const k = variation.leftCount;
      expect(k).toBeGreaterThanOrEqual(1);
      expect(variation.rightCount).toBeGreaterThanOrEqual(1);
      expect(variation.left.map((f) => f.photoIndex)).toEqual([...Array(k).keys()]);
      expect(variation.right.map((f) => f.photoIndex)).toEqual([...Array(n - k).keys()].map((i) => i + k));
    }
  });

  it.each([
    [6, 1, true],
    [7, 1, true],
    [7, 6, true],
    [8, 1, false],
    [8, 7, false],
    [8, 2, true],
    [12, 2, false],
    [12, 3, true],
    [24, 5, false],
    [24, 6, true],
    [24, 18, true],
    [24, 19, false],
  ])('with %i photos a left page of %i is allowed: %s', (n, k, allowed) => {
    expect(splitAllowed(n, k)).toBe(allowed);
  });

  it('never splits eight photos 1/7', () => {
    for (const seed of [1, 2, 3, 4]) {
      for (const variation of smartLayouts(mixedPhotos(8, seed, 0.25), squareAlbum)) {
        expect(Math.min(variation.leftCount, variation.rightCount)).toBeGreaterThanOrEqual(2);
      }
    }
  });

  it('sorts variations by score, best first', () => {
    const scores = arrangeSpread(mixedPhotos(9, 5), squareAlbum).map((v) => v.score as number);
    expect(scores).toEqual([...scores].sort((a, b) => b - a));
  });

  it('caps a gap at a fifth of the block it divides', () => {
    // Half gaps of 25 % ask for full gaps of half the page; a fifth of the block wins.
    const options = { size: '10x10', spacing: { mX: 0, mY: 0, gX: 25, gY: 25 } };
    const pages = arrangePage(photosOf(0.5, 0.5), options);
    const columns = pages.find((page) => page[0].y === page[1].y) as PlacedFrame[];
    expect(columns[0].x).toBe(0);
    expect(columns[0].w).toBeCloseTo(40, 12);
    expect(columns[1].x).toBeCloseTo(60, 12);
    expect(columns[1].w).toBeCloseTo(40, 12);
    const rows = pages.find((page) => page[0].x === page[1].x) as PlacedFrame[];
    expect(rows[1].y - (rows[0].y + rows[0].h)).toBeCloseTo(20, 12);
  });

  it('lets an ordinary gap through whole', () => {
    const pages = arrangePage(photosOf(0.5, 0.5), squareAlbum);
    const columns = pages.find((page) => page[0].y === page[1].y) as PlacedFrame[];
    expect(columns[1].x - (columns[0].x + columns[0].w)).toBeCloseTo(1.25, 12);
  });

  it('reads missing, zero and non-numeric ratios as 1', () => {
    const odd = [{ aspectRatio: null }, { aspectRatio: 0 }, { aspectRatio: Number.NaN }, {}];
    const ones = photosOf(1, 1, 1, 1);
    expect(smartLayouts(odd, squareAlbum)).toEqual(smartLayouts(ones, squareAlbum));
  });

  it('reads an unparsable size as 10x10 and clamps margins to 40 %', () => {
    const photos = photosOf(1.5, 0.75, 1);
    expect(arrangePage(photos, { ...squareAlbum, size: 'nonsense' })).toEqual(arrangePage(photos, squareAlbum));
    const wide = { size: '10x10', spacing: { mX: 70, mY: 55 } };
    const clamped = { size: '10x10', spacing: { mX: 40, mY: 40 } };
    expect(arrangePage(photos, wide)).toEqual(arrangePage(photos, clamped));
  });
});

describe('duplicate variations', () => {
  const frame = (photoIndex: number, x: number, y: number, w: number, h: number): PlacedFrame => ({
    photoIndex,
    x,
    y,
    w,
    h,
    cropCost: 0,
    photoRatio: 1,
    preserveAspect: false,
  });
  const variation = (left: PlacedFrame[], right: PlacedFrame[], score: number): SpreadVariation => ({
    left,
    right,
    leftCount: left.length,
    rightCount: right.length,
    spacingApplied: true,
    sizeRatio: 1,
    score,
  });
  const base = variation([frame(0, 2.5, 2.5, 95, 95)], [frame(1, 2.5, 2.5, 95, 95)], 3);

  it.each([
    ['frames rounding to the same whole percentages', variation([frame(0, 2.7, 2.6, 94.6, 95.4)], [frame(1, 2.5, 2.5, 95, 95)], 2), 1],
    ['a frame rounding differently', variation([frame(0, 2.5, 2.5, 95, 95)], [frame(1, 2.5, 2.5, 95, 95.6)], 2), 2],
    ['other photos in the frames', variation([frame(1, 2.5, 2.5, 95, 95)], [frame(0, 2.5, 2.5, 95, 95)], 2), 2],
    ['the same frames dealt to the pages differently', variation([frame(0, 2.5, 2.5, 95, 95), frame(1, 2.5, 2.5, 95, 95)], [], 2), 2],
  ])('%s', (_case, other, kept) => {
    const result = firstDistinct([base, other], 9);
    expect(result).toHaveLength(kept);
    expect(result[0]).toBe(base);
  });

  it('keeps at most the limit, counting only distinct variations', () => {
    const many = [base, base, ...Array.from({ length: 12 }, (_, i) => variation([frame(0, i, 0, 10, 10)], [], -i))];
    const result = firstDistinct(many, 9);
    expect(result).toHaveLength(9);
    expect(result.filter((v) => v === base)).toHaveLength(1);
  });
});

describe('padded squares', () => {
  it('leaves the plain variations alone when no photo is a padded square', () => {
    const photos = mixedPhotos(6, 3);
    expect(smartLayouts(photos, squareAlbum)).toEqual(arrangeSpread(photos, squareAlbum));
  });

  it('adds squared variations, 0.08 behind, marked with backgroundCrop', () => {
    const photos = [{ aspectRatio: 1.25, smartSquare: true }, { aspectRatio: 1.5 }, { aspectRatio: 0.8 }];
    const squared = arrangeSpread(
      [{ aspectRatio: 1.25, layoutAspectRatio: 1 }, { aspectRatio: 1.5 }, { aspectRatio: 0.8 }],
      squareAlbum,
    );
    const result = smartLayouts(photos, squareAlbum);
    const marked = result.filter((v) => v.backgroundCrop === true);
    expect(marked.length).toBeGreaterThan(0);
    for (const v of marked) {
      const source = squared.find((s) => JSON.stringify(s.left) === JSON.stringify(v.left) && JSON.stringify(s.right) === JSON.stringify(v.right));
      expect(source).toBeDefined();
      expect(v.score).toBe((source?.score as number) - 0.08);
      expect(v.left.concat(v.right).find((f) => f.photoIndex === 0)?.photoRatio).toBe(1);
    }
  });

  it('counts a single photo (no score) as 0 and lets the plain one win the tie-break', () => {
    const result = smartLayouts([{ aspectRatio: 1.25, smartSquare: true }], squareAlbum);
    expect(result.map((v) => [v.backgroundCrop ?? false, v.score])).toEqual([
      [false, undefined],
      [true, -0.08],
    ]);
  });

  it('always keeps a plain variation, replacing the last when squared ones fill the list', () => {
    const plain = [{ left: [], right: [], leftCount: 0, rightCount: 0, spacingApplied: true, score: 0 }] as SpreadVariation[];
    const squared = Array.from({ length: 10 }, (_, i) => ({ ...plain[0], score: 2 - i / 10 }));
    const merged = mergeSquaredVariations(plain, squared);
    expect(merged).toHaveLength(9);
    expect(merged.slice(0, 8).every((v) => v.backgroundCrop === true)).toBe(true);
    expect(merged[8]).toBe(plain[0]);
  });

  it('puts the best plain variation last when four padded squares beat every plain one', () => {
    const photos = [0.7, 1.25, 1.11, 0.74].map((aspectRatio) => ({ aspectRatio, smartSquare: true }));
    const result = smartLayouts(photos, squareAlbum);
    expect(result).toHaveLength(9);
    expect(result.slice(0, 8).every((v) => v.backgroundCrop === true)).toBe(true);
    expect(result[8]).toEqual(arrangeSpread(photos, squareAlbum)[0]);
  });

  it.each([
    [4, 11],
    [6, 12],
    [9, 13],
    [12, 14],
  ])('leaves at least one plain variation among %i photos (seed %i)', (n, seed) => {
    const result = smartLayouts(mixedPhotos(n, seed, 0.6), squareAlbum);
    expect(result.length).toBeGreaterThan(0);
    expect(result.length).toBeLessThanOrEqual(9);
    expect(result.some((v) => v.backgroundCrop !== true)).toBe(true);
  });
});

describe('single pages', () => {
  it('ranks every candidate page by page score', () => {
    const pages = arrangePage(photosOf(1.5, 0.6667, 1), squareAlbum);
    expect(pages.length).toBeGreaterThan(1);
    expect(pages.length).toBeLessThanOrEqual(12);
    for (const page of pages) expect(page.map((f) => f.photoIndex)).toEqual([0, 1, 2]);
  });

  it('fits a page with the best candidate as frame records', () => {
    const photos = photosOf(1.5, 0.75).map((p, i) => ({ ...p, id: `p${i}` }));
    const spacing = spacingFromSettings({ size: '10x10', margin: 10, gap: 5 });
    const frames = fitPage(photos, spacing, '10x10');
    const best = arrangePage(photos, { size: '10x10', spacing })[0];
    expect(frames.map(({ x, y, w, h, photoIndex }) => ({ x, y, w, h, photoIndex }))).toEqual(
      best.map(({ x, y, w, h, photoIndex }) => ({ x, y, w, h, photoIndex })),
    );
    expect(frames.map((f) => f.imageId)).toEqual([photos[0].id, photos[1].id]);
    for (const frame of frames) {
      expect(frame.id).toMatch(/^slot-./);
      expect(frame.crop).toEqual({ x: 0, y: 0 });
      expect(frame.scale).toBe(1);
    }
    expect(new Set(frames.map((f) => f.id)).size).toBe(2);
    expect(fitPage([], spacing, '10x10')).toEqual([]);
  });
});
