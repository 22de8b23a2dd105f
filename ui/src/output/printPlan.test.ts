import { describe, expect, it } from 'vitest';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord } from '../documents/albumTypes';
import { photosById } from '../documents/photoTable';
import { planTitleBlock, type MeasureText } from './coverPlan';
import { pagePlanOf, printColour, printPlanOf, type PrintItem } from './printPlan';
import { BLEED_EIGHTH_INCH } from '../layout/bleed';

// Fixed-width letters: enough for the plan to place title lines without a canvas.
const measure: MeasureText = (text, font, spacing) => {
  const size = Number(/([\d.]+)px/.exec(font)?.[1] ?? 10);
  return { width: text.length * (size * 0.5 + spacing), ascent: size * 0.8, descent: size * 0.2 };
};

const frame = (fields: Partial<Frame>): Frame => ({ id: 'f', x: 0, y: 0, w: 50, h: 50, imageId: null, crop: { x: 0, y: 0 }, ...fields });
const photos = photosById([
  { id: 'a', name: 'a.jpg', aspectRatio: 1.5, path: '/p/a.jpg', url: 'blob:a' },
  { id: 'b', name: 'b.jpg', aspectRatio: 1, thumbUrl: 'blob:b', needsFull: true },
] as PhotoRecord[]);

describe('the native print plan', () => {
  it('lists an inner spread in drawing order: fills, photos with their fit, badges, outlines', () => {
    const spread: InnerSpread = {
      id: 's',
      bgLeft: '#abc',
      bgRight: 'rgb(10, 20, 30)',
      left: [frame({ imageId: 'a', rotation: 90, flipH: true, crop: { x: 10, y: 0 } })],
      right: [frame({ imageId: null, x: 10 }), frame({ imageId: 'b', x: 50, y: 50 }), frame({ imageId: 'zz', y: 50 })],
    };
    const plan = printPlanOf({ size: '10x10', cornerRadius: 8 }, spread, 20, true, photos, measure);
    expect([plan.width, plan.height]).toEqual([400, 200]);
    const types = plan.items.map((i: PrintItem) => i.type);
    // An unknown photo id draws nothing but keeps its number, as on screen.
    expect(types).toEqual(['fill', 'fill', 'photo', 'badge', 'outline', 'photo', 'badge', 'badge']);
    expect(plan.items[0]).toMatchObject({ color: '#aabbcc', w: 200 });
    expect(plan.items[1]).toMatchObject({ color: '#0a141e', x: 200 });
    // k = 0.5: the crop moves the centre 5 pixels; 90° in a square frame needs no enlargement.
    expect(plan.items[2]).toEqual({
      type: 'photo',
      photoId: 'a',
      clip: { x: 0, y: 0, w: 100, h: 100, radius: 4 },
      fit: { kind: 'frame', cx: 55, cy: 50, rotation: 90, sx: -1, sy: 1 },
    });
    expect(plan.photos).toEqual({
      a: { path: '/p/a.jpg', longSide: 150, standIn: true },
      b: { path: null, longSide: 100, standIn: true },
    });
    expect(plan.title).toBeNull();
  });

  it('lists a cover: base, back fill or photo, grain, front photo, spine, logo; its title passed on', () => {
    const cover = {
      id: 'c',
      isCover: true,
      spineColor: '#123456',
      backMode: 'photo',
      backImageId: 'a',
      backCrop: { x: 0.5, y: -0.25 },
      backRotation: 12,
      frontImageId: 'b',
      frontFlipV: true,
      spineMode: 'color',
      grain: 0.3,
      logoId: 'a',
      title: 'Summer',
    } as unknown as CoverSpread;
    const plan = printPlanOf({ size: '10x10' }, cover, 10, false, photos, measure);
    expect(plan.items.map((i) => (i.type === 'photo' ? `photo ${i.fit.kind}` : i.type))).toEqual([
      'fill',
      'photo region',
      'grain',
      'photo region',
      'fill',
      'photo logo',
    ]);
    expect(plan.items[1]).toMatchObject({ fit: { kind: 'region', cropX: 5, cropY: -2.5, rotation: 12, scale: 1, flipH: false, flipV: false } });
    expect(plan.items[3]).toMatchObject({ fit: { kind: 'region', flipV: true } });
    // The title block exactly as the page plans it for its own renderer.
    expect(plan.title).toEqual(planTitleBlock({ size: '10x10' }, cover, 10, measure));
  });

  it.each([
    ['#ABC', '#aabbcc'],
    ['#A1B2C3', '#a1b2c3'],
    ['#a1b2c3ff', '#a1b2c3'],
    ['rgb(255, 0, 10)', '#ff000a'],
    ['rgba(1,2,3,0.5)', '#010203'],
    ['papayawhip', 'papayawhip'],
  ])('colour %s is sent as %s', (input, sent) => {
    expect(printColour(input)).toBe(sent);
  });
});

describe('print plans with bleed', () => {
  // 10 × 10 in at 20 DPI with 1/8 in bleed: 2.5 pixels a side, the odd half going right and down.
  const settings = { size: '10x10', bleed: BLEED_EIGHTH_INCH };
  const spread: InnerSpread = {
    id: 's',
    bgLeft: '#111111',
    bgRight: '#222222',
    left: [frame({ id: 'edge', imageId: 'a', x: 0, y: 0, w: 50, h: 50 }), frame({ id: 'across', imageId: 'b', x: 80, y: 60, w: 40, h: 40 })],
    right: [frame({ id: 'inside', imageId: 'a', x: 10, y: 10, w: 30, h: 30 }), frame({ id: 'crease', imageId: 'b', x: 0, y: 0, w: 50, h: 50 })],
  };
  const photoItems = (items: PrintItem[]) => items.filter((i): i is Extract<PrintItem, { type: 'photo' }> => i.type === 'photo');

  it('grows a spread by the bleed on its outer sides: fills and edge frames reach into it', () => {
    const plan = printPlanOf(settings, spread, 20, false, photos, measure);
    expect([plan.width, plan.height]).toEqual([400, 200]);
    expect(plan.bleed).toEqual({ left: 2, top: 2, right: 3, bottom: 3 });
    expect(plan.items.slice(0, 2)).toEqual([
      { type: 'fill', x: -2, y: -2, w: 202, h: 205, color: '#111111' },
      { type: 'fill', x: 200, y: -2, w: 203, h: 205, color: '#222222' },
    ]);
    const [edge, across, inside, crease] = photoItems(plan.items);
    // The top-left frame reaches out over the left and top; its photo is fitted to the frame.
    expect(edge.clip).toEqual({ x: -2, y: -2, w: 102, h: 102, radius: 0 });
    expect(edge.fit).toMatchObject({ kind: 'frame', cx: 50, cy: 50, box: { x: 0, y: 0, w: 100, h: 100 } });
    // Across the crease to the bottom: only the bottom is an outer side.
    expect(across.clip).toEqual({ x: 160, y: 120, w: 80, h: 83, radius: 0 });
    // A frame inside stays as it is; one at the crease reaches out only over the top.
    expect(inside.fit).not.toHaveProperty('box');
    expect(inside.clip).toEqual({ x: 220, y: 20, w: 60, h: 60, radius: 0 });
    expect(crease.clip).toEqual({ x: 200, y: -2, w: 100, h: 102, radius: 0 });
  });

  it('prints each page alone with bleed on all four sides, the crease included', () => {
    const left = pagePlanOf(settings, spread, 'left', 20, true, photos);
    const right = pagePlanOf(settings, spread, 'right', 20, true, photos);
    for (const page of [left, right]) {
      expect([page.width, page.height, page.bleed]).toEqual([200, 200, { left: 2, top: 2, right: 3, bottom: 3 }]);
      expect(page.items[0]).toMatchObject({ type: 'fill', x: -2, y: -2, w: 205, h: 205 });
    }
    expect(left.items[0]).toMatchObject({ color: '#111111' });
    expect(right.items[0]).toMatchObject({ color: '#222222' });
    // The left page: its corner frame, and the frame across the crease reaching into the
    // crease-side bleed; the right page's frames are not on it.
    const [edge, acrossLeft] = photoItems(left.items);
    expect(photoItems(left.items).map((i) => i.clip)).toHaveLength(2);
    expect(edge.clip).toEqual({ x: -2, y: -2, w: 102, h: 102, radius: 0 });
    expect(acrossLeft.clip).toEqual({ x: 160, y: 120, w: 80, h: 83, radius: 0 });
    // The right page in its own pixels: the frame across the crease starts left of it, the
    // frame at the crease reaches over the crease-side bleed.
    const [acrossRight, inside, crease] = photoItems(right.items);
    expect(acrossRight.clip).toEqual({ x: -40, y: 120, w: 80, h: 83, radius: 0 });
    expect(inside.clip).toEqual({ x: 20, y: 20, w: 60, h: 60, radius: 0 });
    expect(crease.clip).toEqual({ x: -2, y: -2, w: 102, h: 102, radius: 0 });
    expect(crease.fit).toMatchObject({ cx: 50, cy: 50, box: { x: 0, y: 0, w: 100, h: 100 } });
    // Badges keep the spread's numbers, on the page they show on.
    expect(right.items.filter((i) => i.type === 'badge')).toEqual([
      { type: 'badge', number: 2, x: -40, y: 120 },
      { type: 'badge', number: 3, x: 20, y: 20 },
      { type: 'badge', number: 4, x: 0, y: 0 },
    ]);
    expect(Object.keys(left.photos).sort()).toEqual(['a', 'b']);
  });

  it('grows the cover by the bleed: base, back and front reach out; the title stays put', () => {
    const cover = { id: 'c', isCover: true, spineColor: '#123456', backMode: 'color', backColor: '#654321', frontImageId: 'a', spineMode: 'front', title: 'T' } as unknown as CoverSpread;
    const plan = printPlanOf(settings, cover, 20, false, photos, measure);
    const plain = printPlanOf({ size: '10x10' }, cover, 20, false, photos, measure);
    expect([plan.width, plan.height]).toEqual([plain.width, plain.height]);
    expect(plan.bleed).toEqual({ left: 2, top: 2, right: 3, bottom: 3 });
    expect(plan.items[0]).toMatchObject({ x: -2, y: -2, w: plain.width + 5, h: 205 });
    expect(plan.items[1]).toMatchObject({ type: 'fill', x: -2, y: -2, color: '#654321' });
    const front = photoItems(plan.items)[0];
    expect(front.clip).toMatchObject({ y: -2, h: 205 });
    expect((front.clip?.x ?? 0) + (front.clip?.w ?? 0)).toBe(plain.width + 3);
    expect(plan.title).toEqual(plain.title);
    expect(plain.bleed).toEqual({ left: 0, top: 0, right: 0, bottom: 0 });
  });
});
