import { describe, expect, it } from 'vitest';
import { photosById } from '../documents/photoTable';
import type { CoverSpread, Frame, PhotoRecord, Spread } from '../documents/albumTypes';
import { decodeSize, exportLongSide, spreadPhotoNeeds, type PhotoNeed } from './photoNeeds';

const photo = (id: string): PhotoRecord => ({ id, name: id, aspectRatio: 1.5, url: `blob:${id}` });
const frame = (fields: Partial<Frame>): Frame => ({ id: 'f', x: 0, y: 0, w: 50, h: 100, imageId: null, crop: { x: 0, y: 0 }, ...fields });

describe('photo needs of a spread', () => {
  it('takes the largest use of a photo placed twice, with its scale and rotation', () => {
    const a = photo('a');
    // 10 × 10 at 100 DPI: pages 1000 × 1000.
    const spread = {
      id: 's',
      bgLeft: '#fff',
      bgRight: '#fff',
      left: [frame({ imageId: a.id }), frame({ imageId: 'b', w: 100, scale: 2 })],
      right: [frame({ imageId: a.id, w: 100, h: 50, rotation: 90 }), frame({ imageId: null })],
    } as Spread;
    const needs = spreadPhotoNeeds({ size: '10x10' }, spread, 100, photosById([a, photo('b')]));
    expect([...needs.keys()]).toEqual(['a', 'b']);
    // A 3:2 photo in the 500 × 1000 frame is drawn 1500 wide; in the 1000 × 500 frame turned
    // 90° it is 1000 wide enlarged by 2: the larger use wins.
    expect(needs.get('a')!.widthFor(3000, 2000)).toBeCloseTo(2000);
    expect(needs.get('b')!.widthFor(3000, 2000)).toBeCloseTo(3000);
  });

  it('covers the cover photos and the logo', () => {
    const cover = {
      id: 'c',
      isCover: true,
      backMode: 'photo',
      backImageId: 'b',
      frontImageId: 'f',
      logoId: 'l',
      logoScale: 1,
      spineWidth: 1,
      backScale: 1,
      frontScale: 2,
    } as unknown as CoverSpread;
    const needs = spreadPhotoNeeds({ size: '10x10' }, cover, 100, photosById(['b', 'f', 'l'].map(photo)));
    expect([...needs.keys()].sort()).toEqual(['b', 'f', 'l']);
    // Back region 11 × 10 in; a 3:2 photo covers it at 15 × 10 in.
    expect(needs.get('b')!.widthFor(3000, 2000)).toBeCloseTo(1500);
    expect(needs.get('f')!.widthFor(3000, 2000)).toBeCloseTo(3000);
    expect(needs.get('l')!.widthFor(400, 200)).toBeCloseTo(320);
  });
});

describe('decode size', () => {
  it.each([
    [6000, 4000, 1500, 1500, 1000],
    [6000, 4000, 1500.2, 1501, 1001],
    [1000, 800, 3000, 1000, 800],
    [1000, 800, 0, 1000, 800],
  ])('%d × %d needed %d wide decodes at %d × %d', (iw, ih, need, w, h) => {
    expect(decodeSize(iw, ih, need)).toEqual({ w, h });
  });
});

describe('long side asked of the native decoder', () => {
  // A photo drawn 1.25 × its frame's width in a 1200-pixel-wide frame.
  const need: PhotoNeed = { photo: photo('p'), widthFor: (iw, ih) => Math.max(1200, 800 * (iw / ih)) * 1.25 };
  it.each([
    ['landscape: the width is the long side', 1.5, 1500],
    ['portrait: the height is', 0.5, 3000],
    ['wide panorama fills the height of the frame', 3, 3000],
    ['no proportion: the whole photo', 0, 0],
    ['a broken proportion: the whole photo', Number.NaN, 0],
  ])('%s', (_name, aspect, longSide) => {
    expect(exportLongSide(need, aspect)).toBe(longSide);
  });
});
