import { describe, expect, it } from 'vitest';
import type { AlbumDocument, CoverSpread, Frame, InnerSpread } from '../../documents/albumTypes';
import { newCover } from '../../documents/newRecords';
import { albumSettings, frame, photo, spread } from '../albumFixtures';
import { coverGeometry } from '../coverGeometry';
import { coverImageBox } from '../photoFit';
import { fitPage } from '../smartLayouts';
import { PAGE_WIDTH_REF, parseSize, spacingFromSettings } from '../size';
import { refitAlbum } from './albumRefit';
import { coverPhotoRegion, refitCover } from './coverRefit';
import { frameRefSize, refitPage } from './pageRefit';
import { readingOrder } from './readingOrder';

const MARGIN = 10;
const GAP = 5;
const ratios = [1.5, 0.6667, 1, 1.3333, 0.75, 1.7778, 0.5625, 2.4];
const photos = ratios.map((ratio, index) => photo(`p${index}`, ratio));

/** A page laid out by the engine for the album, with its photos in order. */
function designedPage(page: 'left' | 'right', ids: number[], size: string): Frame[] {
  const settings = { size, margin: MARGIN, gap: GAP };
  const fitted = fitPage(ids.map((i) => photos[i]), spacingFromSettings(settings), size);
  return fitted.map((f) => frame(page, [f.x, f.y, f.w, f.h], photos.find((p) => p.id === f.imageId)!));
}

function designedAlbum(size: string): AlbumDocument {
  const settings = albumSettings({ size, margin: MARGIN, gap: GAP });
  return {
    settings,
    photos,
    spreads: [
      newCover(settings),
      spread('s1', designedPage('left', [0], size), designedPage('right', [1, 2, 3], size)),
      spread('s2', designedPage('left', [4, 5], size), designedPage('right', [6, 7, 0, 1, 2], size)),
      spread('s3', [frame('left', [5, 5, 40, 90], photos[3]), frame('left', [55, 5, 40, 90], null)], []),
    ],
  };
}

const inner = (document: { spreads: readonly unknown[] }) => document.spreads.slice(1) as InnerSpread[];
const photosInReadingOrder = (frames: readonly Frame[]) => readingOrder(frames).map((i) => frames[i].imageId);

/** Every frame edge lies on a margin or one album gap away from a neighbouring frame (reference pixels). */
function expectSpacedByAlbum(frames: readonly Frame[], size: string): void {
  const { width, height } = parseSize(size);
  const heightRef = (PAGE_WIDTH_REF * height) / width;
  const px = (f: Frame) => ({ l: (f.x / 100) * PAGE_WIDTH_REF, r: ((f.x + f.w) / 100) * PAGE_WIDTH_REF, t: (f.y / 100) * heightRef, b: ((f.y + f.h) / 100) * heightRef });
  const boxes = frames.map(px);
  const near = (a: number, b: number) => Math.abs(a - b) < 0.05;
  for (const box of boxes) {
    expect(box.l).toBeGreaterThanOrEqual(MARGIN - 0.05);
    expect(box.t).toBeGreaterThanOrEqual(MARGIN - 0.05);
    expect(box.r).toBeLessThanOrEqual(PAGE_WIDTH_REF - MARGIN + 0.05);
    expect(box.b).toBeLessThanOrEqual(heightRef - MARGIN + 0.05);
    expect(near(box.r, PAGE_WIDTH_REF - MARGIN) || boxes.some((other) => near(other.l, box.r + GAP))).toBe(true);
    expect(near(box.b, heightRef - MARGIN) || boxes.some((other) => near(other.t, box.b + GAP))).toBe(true);
  }
}

describe('album re-fit to a new size', () => {
  it('keeps every inner page exactly when the page shape stays', () => {
    const document = designedAlbum('10x10');
    const { spreads, reshapedPages } = refitAlbum(document, '8x8');
    expect(inner({ spreads })).toEqual(inner(document));
    expect(reshapedPages).toEqual([]);
  });

  it.each([
    ['square to landscape', '10x10', '12x8'],
    ['landscape to square', '12x8', '10x10'],
    ['square to portrait', '10x10', '8x10'],
    ['centimetre landscape to square', '11.811024x7.874016', '9.84252x9.84252'],
  ])('%s keeps photos, order and frame count, inside the margins and one gap apart', (_, from, to) => {
    const document = designedAlbum(from);
    const { spreads } = refitAlbum(document, to);
    inner({ spreads }).forEach((next, index) => {
      const was = inner(document)[index];
      for (const page of ['left', 'right'] as const) {
        expect(next[page].length).toBe(was[page].length);
        expect(next[page].map((f) => f.id)).toEqual(was[page].map((f) => f.id));
        expect(photosInReadingOrder(next[page])).toEqual(photosInReadingOrder(was[page]));
        // Laid out pages take the album's spacing; the hand-made page of two is laid out too.
        if (next[page].length > 0) expectSpacedByAlbum(next[page], to);
      }
    });
  });

  it('goes there and back to the same arrangement pattern and photo order', () => {
    const document = designedAlbum('10x10');
    const there = refitAlbum(document, '12x8');
    const back = refitAlbum({ ...document, settings: { ...document.settings, size: '12x8' }, spreads: there.spreads }, '10x10');
    inner(back).forEach((next, index) => {
      for (const page of ['left', 'right'] as const) {
        expect(photosInReadingOrder(next[page])).toEqual(photosInReadingOrder(inner(document)[index][page]));
      }
    });
  });

  it('keeps the point of the photo at a frame centre within a pixel of the original', () => {
    const pixelsAcross = 6000;
    const cases: [string, number, { x: number; y: number }, number, string][] = [
      ['wide photo moved sideways, to portrait', 1.5, { x: 30, y: 0 }, 1, '8x10'],
      ['tall photo moved up, to landscape', 0.6667, { x: 0, y: -25 }, 1, '12x8'],
      ['zoomed photo moved both ways, to landscape', 1, { x: 40, y: 35 }, 1.6, '12x8'],
    ];
    for (const [, ratio, crop, scale, size] of cases) {
      const pic = photo('focus', ratio);
      const before = frame('left', [10, 10, 60, 60], pic, { crop, scale });
      const refit = refitPage([before], parseSize('10x10'), { size, margin: MARGIN, gap: GAP }, () => ratio);
      const after = refit.frames[0];
      const share = (f: Frame, size: string) => {
        const { width, height } = frameRefSize(f, parseSize(size));
        const drawn = (ratio > width / height ? height * ratio : width) * (f.scale ?? 1);
        return { x: 0.5 - f.crop.x / drawn, y: 0.5 - f.crop.y / (drawn / ratio) };
      };
      const was = share(before, '10x10');
      const now = share(after, size);
      expect(Math.abs(was.x - now.x) * pixelsAcross).toBeLessThan(1);
      expect(Math.abs(was.y - now.y) * (pixelsAcross / ratio)).toBeLessThan(1);
    }
  });

  it('keeps a frame crop inside the photo when the new frame leaves less room', () => {
    const pic = photo('wide', 3);
    const before = frame('left', [2.5, 2.5, 95, 95], pic, { crop: { x: 400, y: 0 } });
    const after = refitPage([before], parseSize('10x10'), { size: '12x8', margin: MARGIN, gap: GAP }, () => 3).frames[0];
    const { width, height } = frameRefSize(after, parseSize('12x8'));
    expect(Math.abs(after.crop.x)).toBeLessThanOrEqual((height * 3 - width) / 2 + 1e-9);
  });
});

describe('cover re-fit', () => {
  const settings = albumSettings({ size: '10x10' });
  const base: CoverSpread = {
    ...newCover(settings),
    frontImageId: 'p0',
    frontCrop: { x: 0.5, y: -0.3 },
    frontScale: 1.2,
    backImageId: 'p1',
    backCrop: { x: 0, y: 0.4 },
    logoId: 'p2',
  };
  const aspectOf = (id: string) => photos.find((p) => p.id === id)?.aspectRatio;

  it.each([
    ['same shape, smaller', '8x8'],
    ['to landscape', '12x8'],
    ['to portrait', '8x10'],
  ])('%s: title and logo stay at the same place of their panels, photos on the same point', (_, size) => {
    const before = coverGeometry('10x10', base.spineWidth);
    const after = coverGeometry(size, base.spineWidth);
    const cover = { ...base, textPos: { x: ((before.frontPage.x + before.frontPage.w / 2) / before.W) * 100, y: 68 }, logoPos: { x: ((before.backPage.x + before.backPage.w / 4) / before.W) * 100, y: 30 } };
    const next = refitCover(cover, '10x10', size, aspectOf);
    expect((next.textPos.x / 100) * after.W).toBeCloseTo(after.frontPage.x + after.frontPage.w / 2, 9);
    expect(next.textPos.y).toBe(68);
    expect((next.logoPos.x / 100) * after.W).toBeCloseTo(after.backPage.x + after.backPage.w / 4, 9);
    // The logo keeps its size against the cover's height, as the title does.
    const logoSide = (g: typeof before, scale: number) => (g.backPage.w * 0.32 * scale) / g.H;
    expect(logoSide(after, next.logoScale)).toBeCloseTo(logoSide(before, cover.logoScale), 2);
    // The front photo's point under the region centre stays, as a share of the drawn photo.
    for (const side of ['front', 'back'] as const) {
      const aspect = aspectOf(side === 'front' ? 'p0' : 'p1')!;
      const scale = side === 'front' ? cover.frontScale : cover.backScale;
      const box = (g: typeof before, crop: { x: number; y: number }) => coverImageBox(coverPhotoRegion(g, cover, side), aspect, scale, crop, 0);
      const was = box(before, side === 'front' ? cover.frontCrop : cover.backCrop);
      const now = box(after, side === 'front' ? next.frontCrop : next.backCrop);
      expect(now.crop.x / now.iw).toBeCloseTo(was.crop.x / was.iw, 6);
      expect(now.crop.y / now.ih).toBeCloseTo(was.crop.y / was.ih, 6);
    }
  });

  it('clamps a cover crop that the new region cannot hold', () => {
    const cover = { ...base, frontScale: 1, frontCrop: { x: 0, y: 1.5 } };
    const next = refitCover(cover, '10x10', '12x8', aspectOf);
    const after = coverGeometry('12x8', cover.spineWidth);
    const box = coverImageBox(coverPhotoRegion(after, cover, 'front'), 1.5, 1, next.frontCrop, 0);
    expect(next.frontCrop).toEqual(box.crop);
    expect(Math.abs(next.frontCrop.y)).toBeLessThanOrEqual((box.ih - after.H) / 2 + 1e-9);
  });
});
