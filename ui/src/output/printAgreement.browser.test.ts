// One renderer's truth: for the same spreads, the native print compositor (through its
// command-line tool built in the tree) and the web renderer agree, at PSNR ≥ 40 dB inside the
// photo areas and exactly on page fills. Photo edges (anti-aliased differently by the two
// engines), grain (fresh noise each time) and title text (the native title painter is not part
// of the tool) are left out of the comparison.
import { describe, expect, it } from 'vitest';
import { commands } from 'vitest/browser';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { photosById } from '../documents/photoTable';
import { badgeLayout } from './numberBadge';
import { planInnerSpread, type PixelRect } from './innerSpreadPlan';
import { planCover } from './coverPlan';
import { printPlanOf } from './printPlan';
import { canvasMeasure, renderSpread, type DecodedImage } from './renderSpread';

declare module 'vitest/browser' {
  interface BrowserCommands {
    composeNatively(plan: string, photos: Record<string, string>): Promise<string>;
  }
}

const DPI = 40;

/** A photo-like picture: smooth gradients with a few soft shapes, no hard edges. */
function photoCanvas(width: number, height: number, hue: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d')!;
  const g = ctx.createLinearGradient(0, 0, width, height);
  g.addColorStop(0, `hsl(${hue}, 70%, 35%)`);
  g.addColorStop(1, `hsl(${(hue + 120) % 360}, 60%, 70%)`);
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, width, height);
  for (let i = 0; i < 4; i++) {
    const r = ctx.createRadialGradient(width * (0.2 + 0.2 * i), height * (0.3 + 0.1 * i), 0, width * (0.2 + 0.2 * i), height * (0.3 + 0.1 * i), width / 4);
    r.addColorStop(0, `hsla(${(hue + 60 * i) % 360}, 80%, 50%, 0.8)`);
    r.addColorStop(1, `hsla(${(hue + 60 * i) % 360}, 80%, 50%, 0)`);
    ctx.fillStyle = r;
    ctx.fillRect(0, 0, width, height);
  }
  return canvas;
}

async function pngOf(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  return new Uint8Array(await blob!.arrayBuffer());
}

const base64 = (bytes: Uint8Array) => btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));

async function pixelsOfPng(b64: string): Promise<ImageData> {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const ctx = canvas.getContext('2d')!;
  ctx.drawImage(bitmap, 0, 0);
  return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
}

function psnr(a: ImageData, b: ImageData, rects: PixelRect[]): number {
  let sum = 0;
  let n = 0;
  for (const r of rects) {
    for (let y = Math.ceil(r.y); y < Math.floor(r.y + r.h); y++) {
      for (let x = Math.ceil(r.x); x < Math.floor(r.x + r.w); x++) {
        const i = 4 * (y * a.width + x);
        for (let c = 0; c < 3; c++) {
          const d = a.data[i + c] - b.data[i + c];
          sum += d * d;
          n++;
        }
      }
    }
  }
  expect(n).toBeGreaterThan(0);
  return sum === 0 ? Infinity : 10 * Math.log10((255 * 255) / (sum / n));
}

const rgbAt = (img: ImageData, x: number, y: number) => {
  const i = 4 * (Math.round(y) * img.width + Math.round(x));
  return [img.data[i], img.data[i + 1], img.data[i + 2]];
};

const inset = (r: PixelRect, d: number): PixelRect => ({ x: r.x + d, y: r.y + d, w: r.w - 2 * d, h: r.h - 2 * d });

const frame = (fields: Partial<Frame>): Frame => ({ id: `f${Math.random()}`, x: 5, y: 5, w: 40, h: 40, imageId: null, crop: { x: 0, y: 0 }, ...fields });

interface Case {
  name: string;
  settings: { size: string; cornerRadius?: number };
  spread: Spread;
  numbers: boolean;
}

const PHOTOS: [string, number, number, number][] = [
  ['land', 300, 200, 10],
  ['tall', 160, 240, 200],
  ['square', 200, 200, 300],
];

const inner = (left: Frame[], right: Frame[], bgLeft = '#f4efe6', bgRight = '#20304a'): InnerSpread => ({ id: 's', bgLeft, bgRight, left, right });

const CASES: Case[] = [
  {
    name: 'crops, rotations and flips, with radii',
    settings: { size: '8x6', cornerRadius: 12 },
    numbers: false,
    spread: inner(
      [
        frame({ imageId: 'land', x: 5, y: 5, w: 60, h: 40, crop: { x: 12, y: -6 }, scale: 1.3 }),
        frame({ imageId: 'tall', x: 10, y: 52, w: 40, h: 42, rotation: 90 }),
        frame({ imageId: 'square', x: 55, y: 52, w: 40, h: 42, rotation: 17, flipH: true }),
      ],
      [
        frame({ imageId: 'land', x: 8, y: 8, w: 84, h: 50, flipV: true, rotation: -8 }),
        frame({ imageId: 'tall', x: 8, y: 62, w: 40, h: 30, scale: 2, crop: { x: -20, y: 30 } }),
        frame({ imageId: null, x: 55, y: 62, w: 37, h: 30 }),
      ],
    ),
  },
  {
    name: 'badges and an empty frame at proof resolution',
    settings: { size: '10x10' },
    numbers: true,
    spread: inner([frame({ imageId: 'square', x: 10, y: 10, w: 80, h: 80 })], [frame({ imageId: null })], '#ffffff', '#abc'),
  },
  {
    name: 'a cover with turned and flipped photos, a logo and grain',
    settings: { size: '8x6' },
    numbers: false,
    spread: {
      id: 'c',
      isCover: true,
      spineColor: '#1a1a1e',
      backMode: 'photo',
      backImageId: 'land',
      backRotation: 30,
      backScale: 1.2,
      backCrop: { x: 0.3, y: -0.2 },
      frontImageId: 'tall',
      frontFlipH: true,
      frontCrop: { x: -0.4, y: 0.5 },
      spineMode: 'color',
      grain: 0.4,
      logoId: 'square',
      logoPos: { x: 25, y: 80 },
      title: '',
    } as unknown as CoverSpread,
  },
];

describe('native print compositor and web renderer', () => {
  it.each(CASES)('agree on $name', async ({ settings, spread, numbers }) => {
    const images = new Map<string, DecodedImage>();
    const files: Record<string, string> = {};
    const records: PhotoRecord[] = [];
    for (const [id, w, h, hue] of PHOTOS) {
      const png = await pngOf(photoCanvas(w, h, hue));
      const bitmap = await createImageBitmap(new Blob([png as BlobPart], { type: 'image/png' }));
      images.set(id, { source: bitmap, width: bitmap.width, height: bitmap.height });
      files[id] = base64(png);
      records.push({ id, name: `${id}.png`, aspectRatio: w / h, path: id });
    }
    const web = renderSpread(settings, spread, DPI, numbers, images) as HTMLCanvasElement;
    const webPixels = web.getContext('2d')!.getImageData(0, 0, web.width, web.height);
    const plan = printPlanOf(settings, spread, DPI, numbers, photosById(records), canvasMeasure(web.getContext('2d')!));
    const native = await pixelsOfPng(await commands.composeNatively(JSON.stringify(plan), files));
    expect([native.width, native.height]).toEqual([web.width, web.height]);

    const photoAreas: PixelRect[] = [];
    const fillProbes: [number, number][] = [];
    if (spread.isCover) {
      const c = planCover(settings, spread as CoverSpread, DPI);
      // The front photo (the back carries grain); the spine's fill and the logo's middle.
      photoAreas.push(inset(c.frontPhoto!.region, 3));
      fillProbes.push([c.spineFill!.x + c.spineFill!.w / 2, 5]);
      photoAreas.push({ x: c.logo!.cx - 5, y: c.logo!.cy - 5, w: 10, h: 10 });
    } else {
      const p = planInnerSpread(settings, spread as InnerSpread, DPI);
      for (const f of p.frames) {
        if (!f.photoId) continue;
        let area = inset(f.rect, 3 + f.radius);
        if (numbers) {
          // Below the badge, whose text is set by two different font engines.
          const b = badgeLayout(f.number!, f.rect.x, f.rect.y, p.height, () => 20);
          area = { ...area, y: b.top + b.height + 8, h: area.y + area.h - (b.top + b.height + 8) };
          expect(rgbAt(native, b.left + 2, b.top + b.height / 2)).toEqual(rgbAt(webPixels, b.left + 2, b.top + b.height / 2));
        }
        photoAreas.push(area);
      }
      fillProbes.push([2, 2], [p.width - 2, p.height - 2]);
    }
    for (const [x, y] of fillProbes) expect(rgbAt(native, x, y)).toEqual(rgbAt(webPixels, x, y));
    expect(psnr(native, webPixels, photoAreas)).toBeGreaterThanOrEqual(40);
  });
});
