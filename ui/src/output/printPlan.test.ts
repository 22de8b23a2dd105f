import { describe, expect, it } from 'vitest';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord } from '../documents/albumTypes';
import { photosById } from '../documents/photoTable';
import { planTitleBlock, type MeasureText } from './coverPlan';
import { printColour, printPlanOf, type PrintItem } from './printPlan';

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
