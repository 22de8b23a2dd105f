import { describe, expect, it } from 'vitest';
import type { CoverSpread, Frame, InnerSpread } from '../documents/albumTypes';
import { renderSpread, type Bitmap, type DecodedImage } from './renderSpread';

// 10 × 10 inch album at 20 DPI: a 400 × 200 spread, each page 200 × 200 pixels.
const SETTINGS = { size: '10x10', cornerRadius: 0 };
const DPI = 20;
const PAGE = '#ffffff';

/** A picture split into a top and a bottom colour. */
function twoTone(width: number, height: number, top: string, bottom: string): DecodedImage {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = top;
  ctx.fillRect(0, 0, width, height / 2);
  ctx.fillStyle = bottom;
  ctx.fillRect(0, height / 2, width, height / 2);
  return { source: canvas, width, height };
}

const frame = (fields: Partial<Frame>): Frame => ({ id: 'l-1', x: 0, y: 0, w: 100, h: 100, imageId: null, crop: { x: 0, y: 0 }, ...fields });
const inner = (left: Frame[], right: Frame[] = []): InnerSpread => ({ id: 's', bgLeft: PAGE, bgRight: PAGE, left, right });

function pixel(bitmap: Bitmap, x: number, y: number): string {
  const ctx = bitmap.getContext('2d') as CanvasRenderingContext2D;
  const [r, g, b] = ctx.getImageData(x, y, 1, 1).data;
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
}

describe('renderSpread on inner spreads', () => {
  it('turns a 90° photo in a 2:1 frame and enlarges it to cover the whole frame', () => {
    const images = new Map([['p', twoTone(200, 100, '#ff0000', '#0000ff')]]);
    // A 200 × 100 frame halfway down the left page.
    const spread = inner([frame({ x: 0, y: 25, w: 100, h: 50, imageId: 'p', rotation: 90 })]);
    const bitmap = renderSpread(SETTINGS, spread, DPI, false, images);
    expect([bitmap.width, bitmap.height]).toEqual([400, 200]);
    // Clockwise: the top of the picture is now on the right, its bottom on the left; the corners
    // are covered because of the enlargement.
    expect(pixel(bitmap, 3, 53)).toBe('#0000ff');
    expect(pixel(bitmap, 196, 146)).toBe('#ff0000');
    expect(pixel(bitmap, 100, 40)).toBe(PAGE);
  });

  it('clips a photo to a rounded rectangle, its radius limited by the frame', () => {
    const images = new Map([['p', twoTone(100, 100, '#00ff00', '#00ff00')]]);
    const spread = inner([], [frame({ imageId: 'p' })]);
    // 60 reference units at k = 0.5 is 30 pixels; 1000 is limited to half the side (100).
    for (const [cornerRadius, corner, inside] of [
      [60, PAGE, '#00ff00'],
      [1000, PAGE, PAGE],
      [0, '#00ff00', '#00ff00'],
    ] as const) {
      const bitmap = renderSpread({ ...SETTINGS, cornerRadius }, spread, DPI, false, images);
      expect(pixel(bitmap, 201, 1)).toBe(corner);
      // 12 pixels in from the corner on the diagonal: inside a 30-pixel arc, outside a 100-pixel one.
      expect(pixel(bitmap, 212, 12)).toBe(inside);
      expect(pixel(bitmap, 300, 100)).toBe('#00ff00');
    }
  });

  it('outlines an empty frame without numbering it, and numbers the filled frames across pages', () => {
    const images = new Map([['p', twoTone(100, 100, '#000000', '#000000')]]);
    const spread = inner(
      [frame({ x: 10, y: 10, w: 40, h: 40 }), frame({ x: 50, y: 50, w: 50, h: 50, imageId: 'p' })],
      [frame({ x: 0, y: 0, w: 50, h: 50, imageId: 'p' })],
    );
    const bitmap = renderSpread(SETTINGS, spread, DPI, true, images);
    // The 2-pixel stroke runs along the frame's edge at x = 20, from y = 20 to 100.
    expect(pixel(bitmap, 20, 60)).toBe('#dddddd');
    expect(pixel(bitmap, 60, 60)).toBe(PAGE);
    // Badges sit just inside the top-left corner of both filled frames, the empty one has none.
    const badge = (x: number, y: number) => pixel(bitmap, x + 8, y + 8);
    expect(badge(100, 100)).toBe('#f5c518');
    expect(badge(200, 0)).toBe('#f5c518');
    expect(badge(20, 20)).toBe(PAGE);
  });

  it('refuses a spread larger than a canvas can hold instead of drawing a blank one', () => {
    expect(() => renderSpread({ size: '200x200' }, inner([]), 300, false, new Map())).toThrow(
      'The spread is too large to render (120000 × 60000 pixels)',
    );
  });

  it('leaves the page showing for a photo that was not decoded', () => {
    const bitmap = renderSpread(SETTINGS, inner([frame({ imageId: 'gone' })]), DPI, false, new Map());
    expect(pixel(bitmap, 100, 100)).toBe(PAGE);
  });
});

describe('renderSpread on the cover', () => {
  const cover = (fields: Partial<CoverSpread>): CoverSpread => ({
    id: 'c',
    isCover: true,
    frontImageId: null,
    backImageId: null,
    frontCrop: { x: 0, y: 0 },
    backCrop: { x: 0, y: 0 },
    frontScale: 1,
    backScale: 1,
    backMode: 'color',
    backColor: '#808080',
    spineMode: 'front',
    spineColor: '#102030',
    spineWidth: 1,
    grain: 0,
    grainScale: 0.8,
    logoId: null,
    logoPos: { x: 25, y: 50 },
    logoScale: 1,
    title: '',
    eventName: '',
    date: '',
    textPos: { x: 75, y: 50 },
    textAlign: 'center',
    titleScale: 1,
    vibe: 0,
    textColor: null,
    ...fields,
  });

  it('paints the back, wraps the front photo over the spine, or shows the spine colour without one', () => {
    // 10 × 10 at 20 DPI with a 1-inch spine: 460 × 200; back 0…220, spine 220…240.
    const images = new Map([['f', twoTone(100, 100, '#ff0000', '#ff0000')]]);
    const bare = renderSpread(SETTINGS, cover({}), DPI, false, images);
    expect([bare.width, bare.height]).toEqual([460, 200]);
    expect([pixel(bare, 100, 100), pixel(bare, 230, 100), pixel(bare, 350, 100)]).toEqual(['#808080', '#102030', '#102030']);
    const wrapped = renderSpread(SETTINGS, cover({ frontImageId: 'f' }), DPI, false, images);
    expect([pixel(wrapped, 230, 100), pixel(wrapped, 350, 100)]).toEqual(['#ff0000', '#ff0000']);
    const painted = renderSpread(SETTINGS, cover({ frontImageId: 'f', spineMode: 'color' }), DPI, false, images);
    expect([pixel(painted, 230, 100), pixel(painted, 350, 100)]).toEqual(['#102030', '#ff0000']);
  });

  it('lays grain over the back only, and draws the logo and the title', () => {
    const images = new Map([['l', twoTone(100, 50, '#00ff00', '#00ff00')]]);
    const bitmap = renderSpread(
      SETTINGS,
      cover({ grain: 0.6, logoId: 'l', title: 'MMMM', textColor: '#ffff00', titleScale: 2 }),
      DPI,
      false,
      images,
    );
    const backRow = new Set(Array.from({ length: 40 }, (_, i) => pixel(bitmap, 5 + i, 5)));
    expect(backRow.size).toBeGreaterThan(5);
    expect(pixel(bitmap, 350, 5)).toBe('#102030');
    // Logo: 10 × 20 × 0.32 = 64 pixels wide, centred at 25 % of 460.
    expect(pixel(bitmap, 115, 100)).toBe('#00ff00');
    // Title: yellow pixels around 75 % across, just above the middle.
    const ctx = bitmap.getContext('2d') as CanvasRenderingContext2D;
    const strip = ctx.getImageData(300, 80, 100, 40).data;
    let yellow = 0;
    for (let i = 0; i < strip.length; i += 4) if (strip[i] > 200 && strip[i + 1] > 200 && strip[i + 2] < 60) yellow++;
    expect(yellow).toBeGreaterThan(50);
  });
});
