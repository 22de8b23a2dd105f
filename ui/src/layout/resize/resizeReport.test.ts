import { describe, expect, it } from 'vitest';
import type { AlbumDocument, CoverSpread } from '../../documents/albumTypes';
import { newCover } from '../../documents/newRecords';
import { albumSettings, frame, photo, spread } from '../albumFixtures';
import { refitCover } from './coverRefit';
import { resizeReport } from './resizeReport';

const noText = () => 0;
const noPixels = () => null;

describe('size change report', () => {
  it('names pages whose frames stand differently, not those that only changed proportions', () => {
    const a = photo('a', 1.5);
    const b = photo('b', 1.5);
    const before: AlbumDocument = {
      settings: albumSettings(),
      photos: [a, b],
      spreads: [
        newCover(albumSettings()),
        spread('s1', [frame('left', [0, 0, 50, 100], a, { id: 'l1' }), frame('left', [50, 0, 50, 100], b, { id: 'l2' })], [frame('right', [0, 0, 100, 100], a, { id: 'r1' })]),
      ],
    };
    const after: AlbumDocument = {
      ...before,
      settings: albumSettings({ size: '12x8' }),
      spreads: [
        before.spreads[0],
        spread('s1', [frame('left', [0, 0, 100, 50], a, { id: 'l1' }), frame('left', [0, 50, 100, 50], b, { id: 'l2' })], [frame('right', [5, 5, 90, 90], a, { id: 'r1' })]),
      ],
    };
    expect(resizeReport(before, after, noPixels, noText).reshapedPages).toEqual(['Spread 1, left page']);
  });

  it('lists photos that dropped under 200 DPI, not those already under it or of unknown size', () => {
    const pixels: Record<string, { width: number; height: number }> = {
      sharp: { width: 2400, height: 1600 }, // 320 DPI in 5 in, 160 in 10 in
      soft: { width: 1200, height: 800 }, // 160 DPI already
      fine: { width: 6000, height: 4000 }, // 400 in 10 in
    };
    const photos = ['sharp', 'soft', 'fine', 'unknown'].map((id) => photo(id, 1.5));
    const page = (w: number) => photos.map((p) => frame('left', [0, 0, w, w], p, { id: `f-${p.id}` }));
    const before: AlbumDocument = { settings: albumSettings(), photos, spreads: [spread('s1', page(50))] };
    const after: AlbumDocument = { ...before, spreads: [spread('s1', page(100))] };
    const report = resizeReport(before, after, (id) => pixels[id] ?? null, noText);
    expect(report.softPhotos).toEqual([{ photoId: 'sharp', name: 'sharp.jpg', place: 'Spread 1, left page', dpi: 160 }]);
  });

  it.each([
    // A 20-letter title at half an em per letter: 8.5 in at a 10 in cover height.
    ['narrower page of the same height', '8x10', ['Cover title']],
    ['wider, lower page', '12x8', []],
    ['same shape, smaller', '8x8', []],
  ])('cover text that no longer fits its page: %s', (_, size, expected) => {
    const measure = (text: string, lineSize: number) => 0.5 * lineSize * text.length;
    const cover: CoverSpread = { ...newCover(albumSettings()), title: 'ABCDEFGHIJKLMNOPQRST', eventName: 'Short', date: '' };
    const before: AlbumDocument = { settings: albumSettings(), photos: [], spreads: [cover] };
    const after: AlbumDocument = { settings: albumSettings({ size }), photos: [], spreads: [refitCover(cover, '10x10', size, () => 1)] };
    expect(resizeReport(before, after, noPixels, measure).overflowingText).toEqual(expected);
  });
});
