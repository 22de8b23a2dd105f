import { describe, expect, it } from 'vitest';
import { spacingFromSettings } from './size';
import { applySpacing, normaliseFrames, refitSpacing, spacingSnapshot } from './spacing';
import { PAGE_TEMPLATES, templateById } from './templates';
import type { FrameLike, SpreadLike } from './types';

const albumSpacing = spacingFromSettings({ size: '10x10', margin: 10, gap: 5 });
const rects = (frames: readonly { x: number; y: number; w: number; h: number }[]) =>
  frames.map(({ x, y, w, h }) => [x, y, w, h]);
const slots = (id: string) => templateById(id)!.slots;
const photo = { id: 'p', aspectRatio: 1.5 };
/** The photos' proportions the re-fits limit crops by. */
const aspectOf = (id: string) => (id === photo.id ? photo.aspectRatio : undefined);
const framed = (x: number, y: number, w: number, h: number, id: string, image: { id: string } | null = photo): FrameLike => ({
  id,
  x,
  y,
  w,
  h,
  imageId: image?.id ?? null,
  crop: { x: 0, y: 0 },
});

describe('the template catalogue', () => {
  it('lists the twelve templates in display order', () => {
    expect(PAGE_TEMPLATES.map((t) => [t.id, t.name])).toEqual([
      ['full', 'Full Photo'],
      ['vsplit', 'Vertical Split (2)'],
      ['hsplit', 'Horizontal Split (2)'],
      ['asym3', 'Asymmetric (3)'],
      ['asym3r', 'Asymmetric Right (3)'],
      ['vsplit3', 'Columns (3)'],
      ['hsplit3', 'Rows (3)'],
      ['grid4', 'Grid (4)'],
      ['featureStrip', 'Feature + Strip (3)'],
      ['heroLeft', 'Hero Left (3)'],
      ['filmstrip', 'Filmstrip (4)'],
      ['grid6', 'Grid (6)'],
    ]);
  });

  it.each(PAGE_TEMPLATES.map((t) => [t.name, t] as const))('%s tiles the whole page', (_name, template) => {
    const area = template.slots.reduce((sum, s) => sum + s.w * s.h, 0);
    expect(area).toBeCloseTo(10000, 9);
    for (const s of template.slots) {
      expect(s.x + s.w).toBeLessThanOrEqual(100 + 1e-9);
      expect(s.y + s.h).toBeLessThanOrEqual(100 + 1e-9);
    }
  });
});

describe('applySpacing', () => {
  it.each([
    ['vsplit', albumSpacing, [[2.5, 2.5, 46.9, 95], [50.6, 2.5, 46.9, 95]]],
    ['full', albumSpacing, [[2.5, 2.5, 95, 95]]],
    ['full', spacingFromSettings({ size: '10x10', margin: 0, gap: 5 }), [[0, 0, 100, 100]]],
    ['hsplit', albumSpacing, [[2.5, 2.5, 95, 46.9], [2.5, 50.6, 95, 46.9]]],
    ['grid4', albumSpacing, [[2.5, 2.5, 46.9, 46.9], [50.6, 2.5, 46.9, 46.9], [2.5, 50.6, 46.9, 46.9], [50.6, 50.6, 46.9, 46.9]]],
    ['vsplit3', albumSpacing, [[2.5, 2.5, 31, 95], [34.8, 2.5, 30.5, 95], [66.5, 2.5, 31, 95]]],
    ['featureStrip', albumSpacing, [[2.5, 2.5, 95, 56.4], [2.5, 60.1, 46.9, 37.4], [50.6, 60.1, 46.9, 37.4]]],
    ['vsplit', spacingFromSettings({ size: '12x8', margin: 10, gap: 5 }), [[2.5, 3.8, 46.9, 92.5], [50.6, 3.8, 46.9, 92.5]]],
    ['grid4', {}, [[0, 0, 50, 50], [50, 0, 50, 50], [0, 50, 50, 50], [50, 50, 50, 50]]],
  ])('lays %s out with %j', (id, spacing, expected) => {
    expect(rects(applySpacing(slots(id), spacing))).toEqual(expected);
  });

  it('keeps the other fields of a frame and never makes a frame smaller than 1', () => {
    const [spaced] = applySpacing([{ id: 'keep', x: 40, y: 40, w: 0.5, h: 0.2, imageId: null }], albumSpacing);
    expect(spaced).toMatchObject({ id: 'keep', imageId: null, w: 1, h: 1 });
  });
});

describe('normaliseFrames', () => {
  it.each(PAGE_TEMPLATES.map((t) => [t.name, t] as const))('recovers %s from its spaced page', (_name, template) => {
    const spaced = applySpacing(template.slots, albumSpacing);
    const unit = normaliseFrames(spaced, 2 * albumSpacing.gX + 5, 2 * albumSpacing.gY + 5);
    unit.forEach((frame, i) => {
      for (const key of ['x', 'y', 'w', 'h'] as const) expect(frame[key]).toBeCloseTo(template.slots[i][key], 0);
    });
    expect(applySpacing(unit, albumSpacing)).toEqual(spaced);
  });

  it('snaps a tie to the smaller cluster mean and stretches to 0 … 100', () => {
    // Edges 0 and 20 form two clusters (tolerance 5); 10 lies exactly between them.
    const [a, b] = normaliseFrames(
      [
        { x: 0, y: 0, w: 10, h: 50 },
        { x: 20, y: 0, w: 20, h: 50 },
      ],
      5,
      5,
    );
    expect(rects([a, b])).toEqual([
      [0, 0, 25, 100],
      [50, 0, 50, 100],
    ]);
  });
});

describe('refitSpacing', () => {
  const spread = (left: FrameLike[], right: FrameLike[]): SpreadLike => ({ id: 's', bgLeft: '#ffffff', left, right });

  it('restores exact gaps and margins on a page whose frames were nudged by hand', () => {
    const grid = applySpacing(slots('grid4'), albumSpacing).map((f, i) => framed(f.x, f.y, f.w, f.h, `l-${i}`));
    const nudged = grid.map((f, i) => ({ ...f, x: f.x + [0.8, -1.1, 0.4, 1.3][i], w: f.w - [0.3, 0.9, -1.2, 0][i], y: f.y - [0.6, 0, 1.4, -0.7][i] }));
    const refitted = refitSpacing(spread(nudged, []), albumSpacing, aspectOf);
    const [a, b, c, d] = refitted.left!;
    // Margins of 2.5 and gaps of 1.25, up to the rounding to tenths of each frame's edges.
    for (const f of [a, c]) expect(f.x).toBe(2.5);
    for (const f of [a, b]) expect(f.y).toBe(2.5);
    for (const f of [b, d]) expect(f.x + f.w).toBeCloseTo(97.5, 1);
    for (const f of [c, d]) expect(f.y + f.h).toBeCloseTo(97.5, 1);
    expect(b.x - (a.x + a.w)).toBeCloseTo(1.25, 0.9);
    expect(c.y - (a.y + a.h)).toBeCloseTo(1.25, 0.9);
    expect([b.x, b.w, c.y, c.h]).toEqual([d.x, d.w, d.y, d.h]);
    expect(refitted.left!.map((f) => f.id)).toEqual(['l-0', 'l-1', 'l-2', 'l-3']);
    // A second press changes nothing.
    expect(refitSpacing(refitted, albumSpacing, aspectOf)).toEqual(refitted);
    expect(refitted).toMatchObject({ id: 's', bgLeft: '#ffffff', right: [] });
  });

  it('keeps only the photo frame of a page with two empty frames, filling the content box', () => {
    const left = [framed(2.5, 2.5, 30, 95, 'l-a', null), framed(34, 2.5, 30, 95, 'l-b'), framed(66, 2.5, 31.5, 95, 'l-c', null)];
    const refitted = refitSpacing(spread(left, []), albumSpacing, aspectOf);
    expect(refitted.left!.map((f) => [f.id, f.x, f.y, f.w, f.h])).toEqual([['l-b', 2.5, 2.5, 95, 95]]);
  });

  it('re-spaces a page of empty frames as it is', () => {
    const right = applySpacing(slots('vsplit'), spacingFromSettings({ size: '10x10', margin: 20, gap: 0 })).map((f, i) =>
      framed(f.x, f.y, f.w, f.h, `r-${i}`, null),
    );
    const refitted = refitSpacing(spread([], right), albumSpacing, aspectOf);
    expect(rects(refitted.right!)).toEqual(rects(applySpacing(slots('vsplit'), albumSpacing)));
    expect(refitted.left).toEqual([]);
  });

  it('re-fits a spread across the crease in crossing mode, keeping frame order', () => {
    const left = [framed(2.5, 2.5, 85, 95, 'l-p'), framed(90, 2.5, 40, 95, 'l-q'), framed(20, 20, 10, 10, 'l-empty', null)];
    const right = [framed(32.5, 2.5, 65, 95, 'r-r')];
    const refitted = refitSpacing(spread(left, right), albumSpacing, aspectOf);
    // Unified edges 2.5 | 87.5 + 90 | 130 + 132.5 | 197.5 close up to 0, 88.46…, 132.05…, 200.
    const unit = [0, ((88.75 - 2.5) / 195) * 200, ((131.25 - 2.5) / 195) * 200, 200];
    const edge = (u: number) => 2.5 + (u / 200) * 195;
    expect(refitted.left!.map((f) => [f.id, f.x, f.w])).toEqual([
      ['l-p', 2.5, Math.round((edge(unit[1]) - 0.625 - 2.5) * 10) / 10],
    ]);
    // The frame whose centre lies right of the crease moves to the right page and takes its prefix.
    expect(refitted.right!.map((f) => f.id)).toEqual(['r-q', 'r-r']);
    const [q, r] = refitted.right!;
    expect(q.x).toBe(Math.round((edge(unit[1]) + 0.625 - 100) * 10) / 10);
    expect(q.w).toBe(Math.round((edge(unit[2]) - 0.625 - (edge(unit[1]) + 0.625)) * 10) / 10);
    expect(r.x + r.w).toBeCloseTo(97.5, 9);
    for (const f of [...refitted.left!, ...refitted.right!]) expect([f.y, f.h]).toEqual([2.5, 95]);
  });

  it('gives the crease a gap, not a margin', () => {
    const panorama = framed(2.5, 2.5, 145, 95, 'l-wide');
    const beside = framed(48.75, 2.5, 48.75, 95, 'r-side');
    const refitted = refitSpacing(spread([panorama], [beside]), spacingFromSettings({ size: '10x10', margin: 20, gap: 8 }), aspectOf);
    const [wide] = refitted.left!;
    const [side] = refitted.right!;
    // Margin 5 %, half gap 1 %: outer edges at 5 and 195, the inner edge pair 2 % apart.
    expect(wide.x).toBe(5);
    expect(side.x + side.w).toBeCloseTo(95, 9);
    expect(side.x + 100 - (wide.x + wide.w)).toBeCloseTo(2, 9);
  });

  it.each([
    ['10x10', 10, 5],
    ['12x8', 25, 10],
    ['8x12', 0, 10],
    ['11x8.5', 17, 3],
  ])('keeps template pages on a %s album (margin %i, gap %i) within a tenth however often they are re-fitted', (size, margin, gap) => {
    const spacing = spacingFromSettings({ size, margin, gap });
    for (const template of PAGE_TEMPLATES) {
      const page = applySpacing(template.slots, spacing).map((f, i) => framed(f.x, f.y, f.w, f.h, `l-${i}`));
      const original = rects(page).flat();
      let current = spread(page, []);
      for (let press = 0; press < 12; press++) {
        current = refitSpacing(current, spacing, aspectOf);
        rects(current.left!).flat().forEach((v, i) => expect(Math.abs(v - original[i])).toBeLessThanOrEqual(0.1 + 1e-9));
      }
    }
  });

  it('returns the cover unchanged and takes no snapshot of it', () => {
    const cover = { id: 'c', isCover: true, frontImageId: null };
    expect(refitSpacing(cover, albumSpacing, aspectOf)).toBe(cover);
    expect(spacingSnapshot(cover, albumSpacing)).toBeNull();
  });

  it('limits crops to the re-fitted frames', () => {
    const wideFrame = { ...framed(10, 10, 50, 50, 'l-x', { id: 'wide' }), crop: { x: 500, y: 30 } };
    const refitted = refitSpacing(spread([wideFrame], []), albumSpacing, (id) => (id === 'wide' ? 2 : undefined));
    // A 2:1 photo in a 380 × 380 frame is 760 wide: it may move 190 sideways and not at all upwards.
    expect(refitted.left![0].crop).toEqual({ x: 190, y: 0 });
  });

  it('re-fits every step of a spacing drag from the snapshot, without drift', () => {
    const start = spread(
      applySpacing(slots('heroLeft'), albumSpacing).map((f, i) => framed(f.x, f.y, f.w, f.h, `l-${i}`)),
      applySpacing(slots('vsplit3'), albumSpacing).map((f, i) => framed(f.x, f.y, f.w, f.h, `r-${i}`)),
    );
    const snapshot = spacingSnapshot(start, albumSpacing)!;
    expect(snapshot.kind).toBe('pages');
    let current = start;
    for (const margin of [11, 14, 19, 25, 22, 3, 0, 7, 10]) {
      const spacing = spacingFromSettings({ size: '10x10', margin, gap: 5 });
      current = refitSpacing(current, spacing, aspectOf, snapshot);
      expect(current).toEqual(refitSpacing(start, spacing, aspectOf, snapshot));
    }
    expect(current).toEqual(start);
  });

  it('keeps a crossing snapshot in crossing mode', () => {
    const start = spread([framed(2.5, 2.5, 145, 95, 'l-wide')], [framed(48.8, 2.5, 48.8, 95, 'r-side')]);
    const snapshot = spacingSnapshot(start, albumSpacing)!;
    expect(snapshot.kind).toBe('crossing');
    const tight = refitSpacing(start, spacingFromSettings({ size: '10x10', margin: 0, gap: 0 }), aspectOf, snapshot);
    // Unified edges 2.5 | 147.5 + 148.8 | 197.6: the gutter closes at 149.31 of 200.
    expect(rects(tight.left!)).toEqual([[0, 0, 149.3, 100]]);
    expect(rects(tight.right!)).toEqual([[49.3, 0, 50.7, 100]]);
  });
});
