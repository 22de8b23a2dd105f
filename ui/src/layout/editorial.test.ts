import { describe, expect, it } from 'vitest';
import { mixedPhotos } from './benchPhotos';
import { arrangePage } from './smartLayouts';
import { EDITORIAL_COMPOSITIONS, editorialLayouts, leftPhotoCount } from './editorial';
import { spacingFromSettings } from './size';
import { expectFramesNear, photosOf, squareAlbum } from './testSupport';
import type { EditorialFrame } from './types';

const NAMES = ['Lead Story', 'Paired Panels', 'Wide Narrative', 'Opening Frame', 'Vertical Study', 'Closing Frame'];
const byName = (photos: Parameters<typeof editorialLayouts>[0], name: string, options = squareAlbum) =>
  editorialLayouts(photos, options).find((v) => v.name === name)!;
const aspect = (f: EditorialFrame, d = 1) => (f.w / f.h) * d;

describe('editorial compositions', () => {
  it('come in their fixed order, named, without scores', () => {
    const variations = editorialLayouts(photosOf(1.5, 0.75, 1), squareAlbum);
    expect(variations.map((v) => v.name)).toEqual(NAMES);
    for (const v of variations) {
      expect(v).toMatchObject({ style: 'editorial', spacingApplied: true });
      expect(v.score).toBeUndefined();
      expect([v.leftCount, v.rightCount]).toEqual([v.left.length, v.right.length]);
    }
    expect(editorialLayouts([], squareAlbum)).toEqual([]);
  });

  it('works through the worked example: Paired Panels and Opening Frame', () => {
    const photos = photosOf(1.5, 0.6667, 1.5, 1.5);
    const paired = byName(photos, 'Paired Panels');
    expectFramesNear(paired.left, [
      [0, 10.1, 31.58, 54.81, 36.83],
      [1, 65.54, 31.58, 24.36, 36.83],
    ]);
    expect(paired.left[1].x - (paired.left[0].x + paired.left[0].w)).toBeCloseTo(0.625, 12);
    expectFramesNear(paired.right, [
      [2, 20.08, 10.1, 59.85, 39.59],
      [3, 20.08, 50.31, 59.85, 39.59],
    ]);
    const opening = byName(photos, 'Opening Frame');
    expectFramesNear(opening.left, [[0, 2.5, 18.33, 95, 63.33]]);
    expect(opening.right.map((f) => f.photoIndex)).toEqual([1, 2, 3]);
    for (const frame of [...paired.left, ...paired.right, ...opening.left]) {
      expect(Object.keys(frame).sort()).toEqual(['h', 'photoIndex', 'preserveAspect', 'w', 'x', 'y']);
      expect(frame.preserveAspect).toBe(false);
    }
  });

  it('places one photo whole in every left box and leaves the right page empty', () => {
    for (const v of editorialLayouts(photosOf(1.5), squareAlbum)) {
      expect(v.right).toEqual([]);
      expect([v.leftCount, v.rightCount]).toEqual([1, 0]);
      const [frame] = v.left;
      expect(aspect(frame)).toBeCloseTo(1.5, 12);
      const [fx, fy, fw, fh] = EDITORIAL_COMPOSITIONS.find((c) => c.name === v.name)!.left;
      const box = { x: 2.5 + fx * 95, y: 2.5 + fy * 95, w: fw * 95, h: fh * 95 };
      // As large as the box allows, centred in it.
      expect(Math.min(Math.abs(frame.w - box.w), Math.abs(frame.h - box.h))).toBeLessThan(1e-9);
      expect(frame.w).toBeLessThanOrEqual(box.w + 1e-9);
      expect(frame.h).toBeLessThanOrEqual(box.h + 1e-9);
      expect(frame.x + frame.w / 2).toBeCloseTo(box.x + box.w / 2, 12);
      expect(frame.y + frame.h / 2).toBeCloseTo(box.y + box.h / 2, 12);
    }
  });

  it.each([
    [1, 'lead', 1],
    [1, 'closing', 1],
    [1, 'even', 1],
    [2, 'lead', 1],
    [2, 'closing', 1],
    [3, 'even', 2],
    [6, 'lead', 1],
    [6, 'closing', 5],
    [7, 'lead', 3],
    [7, 'closing', 4],
    [7, 'even', 4],
    [12, 'lead', 4],
    [24, 'closing', 16],
  ] as const)('%i photos with split %s put %i on the left page', (n, split, left) => {
    expect(leftPhotoCount(n, split)).toBe(left);
  });

  it('splits seven photos 3/4 for the lead compositions and 4/3 otherwise, as frame counts', () => {
    const counts = editorialLayouts(mixedPhotos(7, 2), squareAlbum).map((v) => [v.name, v.leftCount, v.rightCount]);
    expect(counts).toEqual([
      ['Lead Story', 3, 4],
      ['Paired Panels', 4, 3],
      ['Wide Narrative', 4, 3],
      ['Opening Frame', 3, 4],
      ['Vertical Study', 4, 3],
      ['Closing Frame', 4, 3],
    ]);
  });

  it.each([
    ['two landscapes', 1.5, 1.3, 'stacked'],
    ['two portraits', 0.75, 1, 'side by side'],
    ['a wide landscape and a portrait', 2.4, 0.8, 'stacked'],
    ['a square and a portrait', 1.05, 0.7, 'side by side'],
  ])('%s (%f, %f) stand %s', (_case, a, b, arrangement) => {
    const [first, second] = byName(photosOf(a, b, 1, 1), 'Paired Panels').left;
    if (arrangement === 'stacked') {
      expect(second.x).toBe(first.x);
      expect(second.y - (first.y + first.h)).toBeCloseTo(0.625, 12);
    } else {
      expect(second.y).toBe(first.y);
      expect(second.x - (first.x + first.w)).toBeCloseTo(0.625, 12);
    }
    // Nearly uncropped: only the gutter's share is taken from the block.
    expect(aspect(first)).toBeCloseTo(a, 1);
    expect(aspect(second)).toBeCloseTo(b, 1);
  });

  it('lays three photos of 1.1 or less in one row', () => {
    const [a, b, c] = byName(photosOf(0.75, 1, 0.6667, 1, 1, 1), 'Paired Panels').left;
    expect([b.y, c.y]).toEqual([a.y, a.y]);
    expect(b.x - (a.x + a.w)).toBeCloseTo(0.625, 12);
    expect(c.x - (b.x + b.w)).toBeCloseTo(0.625, 12);
    expect([a.h, b.h]).toEqual([c.h, c.h]);
    expect([aspect(a), aspect(b), aspect(c)].map((r) => Math.round(r * 10) / 10)).toEqual([0.7, 1, 0.7]);
  });

  it('stands the first of three photos beside the other two stacked otherwise', () => {
    const [left, upper, lower] = byName(photosOf(0.75, 1.5, 1.5, 1, 1, 1), 'Paired Panels').left;
    expect(upper.x).toBeCloseTo(left.x + left.w + 0.625, 12);
    expect(lower.x).toBe(upper.x);
    expect(lower.y).toBeCloseTo(upper.y + upper.h + 0.625, 12);
    expect(left.y).toBe(upper.y);
    expect(left.h).toBeCloseTo(lower.y + lower.h - upper.y, 12);
    expect([aspect(left), aspect(upper), aspect(lower)].map((r) => Math.round(r * 10) / 10)).toEqual([0.7, 1.5, 1.5]);
  });

  it('measures aspects against the page proportion on a landscape album', () => {
    const options = { size: '12x8', spacing: spacingFromSettings({ size: '12x8', margin: 10, gap: 5 }) };
    const [frame] = byName(photosOf(1.5), 'Opening Frame', options).left;
    // ρ = 1.5 ÷ 1.5 = 1: a square in page percent, as tall as the content box (92.5 %).
    expect([frame.x, frame.y, frame.w, frame.h].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([3.75, 3.75, 92.5, 92.5]);
    expect(aspect(frame, 1.5)).toBeCloseTo(1.5, 12);
  });

  it('places four or more photos with the single-page search inside the box, least cropped first', () => {
    const photos = photosOf(1.5, 1.5, 0.6667, 0.6667, 1.5, 1.5, 1.5, 1.5);
    const v = byName(photos, 'Paired Panels');
    expect(v.left.map((f) => f.photoIndex)).toEqual([0, 1, 2, 3]);
    expect(v.right.map((f) => f.photoIndex)).toEqual([4, 5, 6, 7]);
    const box = { x: 10.1, y: 10.1, w: 79.8, h: 79.8 };
    for (const frame of [...v.left, ...v.right]) {
      expect(frame).toHaveProperty('cropCost');
      expect(frame).toHaveProperty('photoRatio');
      expect(frame.x).toBeGreaterThanOrEqual(box.x - 1e-9);
      expect(frame.x + frame.w).toBeLessThanOrEqual(box.x + box.w + 1e-9);
      expect(frame.y).toBeGreaterThanOrEqual(box.y - 1e-9);
      expect(frame.y + frame.h).toBeLessThanOrEqual(box.y + box.h + 1e-9);
    }
    // Four landscapes: a 2 × 2 grid of landscape frames, no orientation clash.
    for (const frame of v.right) expect(aspect(frame)).toBeGreaterThan(1.1);
  });

  it('picks the candidate page with the least crop penalty, not the best page score', () => {
    const photos = photosOf(1.7778, 2.4, 1.7778, 0.75, 1, 1, 1, 1);
    const group = photos.slice(0, 4);
    const boxSide = 0.84 * 95;
    const candidates = arrangePage(group, {
      size: `${boxSide}x${boxSide}`,
      spacing: { mX: 0, mY: 0, gX: (0.625 / boxSide) * 100, gY: (0.625 / boxSide) * 100 },
    });
    const penalty = (page: typeof candidates[number]) =>
      page.reduce((sum, f) => {
        const a = group[f.photoIndex].aspectRatio as number;
        const r = f.w / f.h;
        const clash = (a < 0.9 && r > 1.1) || (a > 1.1 && r < 0.9);
        return sum + Math.abs(Math.log(r / a)) + (clash ? 4 : 0);
      }, 0);
    const penalties = candidates.map(penalty);
    const chosen = candidates[penalties.indexOf(Math.min(...penalties))];
    expect(chosen).not.toBe(candidates[0]);
    const placed = byName(photos, 'Paired Panels').left;
    expect(placed.map((f) => f.w)).toEqual(chosen.map((f) => (f.w / 100) * boxSide));
    expect(placed.map((f) => f.x)).toEqual(chosen.map((f) => 2.5 + 0.08 * 95 + (f.x / 100) * boxSide));
  });

  it('ignores padded-square flags and layout overrides', () => {
    const plain = photosOf(1.25, 0.8, 1.5, 1.3, 0.75, 1.25, 1.25, 0.8, 1.5);
    const flagged = plain.map((p) => ({ ...p, smartSquare: true, layoutAspectRatio: 1 }));
    expect(editorialLayouts(flagged, squareAlbum)).toEqual(editorialLayouts(plain, squareAlbum));
  });
});
