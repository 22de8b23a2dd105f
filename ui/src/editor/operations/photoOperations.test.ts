import { describe, expect, it } from 'vitest';
import type { CoverSpread, InnerSpread } from '../../documents/albumTypes';
import { album, context, cover, frame, keyEvent, pageOf, photo, spread } from '../testAlbum';
import { clearSlot, deleteAllPhotos, deletePhoto, deleteSelectedPhotos } from './photoOperations';

const [a, b, c, d] = ['a', 'b', 'c', 'd'].map((id) => photo(id));
const pool = [a, b, c, d];

describe('deleting photos from the pool', () => {
  const placed = spread('s', [frame('l-1', a, { crop: { x: 5, y: 5 } }), frame('l-2', b)], [frame('r-1', a)]);
  const untouched = spread('t', [frame('l-3', c)]);
  const coverWithA = cover('K', { backImageId: a.id, backMode: 'photo', frontImageId: a.id, logoId: b.id }) as CoverSpread;

  it('one photo leaves the pool, the selection and every frame; frames stay', () => {
    const result = deletePhoto.perform(album([coverWithA, placed, untouched], pool), context('s', ['a', 'c']), { photoId: 'a' })!;
    expect(result.photos!.map((p) => p.id)).toEqual(['b', 'c', 'd']);
    expect(result.selectedPhotoIds).toEqual(['c']);
    const [nextCover, nextPlaced, nextUntouched] = result.spreads!;
    expect(pageOf(nextPlaced, 'left').map((f) => [f.id, f.imageId ?? null, f.crop])).toEqual([
      ['l-1', null, { x: 0, y: 0 }],
      ['l-2', 'b', { x: 0, y: 0 }],
    ]);
    expect(pageOf(nextPlaced, 'right')[0].imageId).toBeNull();
    expect(nextCover).toMatchObject({ backImageId: null, backMode: 'color', frontImageId: null, logoId: b.id });
    // A spread without the photo is kept as it is, so its thumbnail does not redraw.
    expect(nextUntouched).toBe(untouched);
  });

  it('the selection: every selected photo, then a message and no selection', () => {
    const result = deleteSelectedPhotos.perform(album([placed], pool), context('s', ['b', 'a']), undefined)!;
    expect(result.photos!.map((p) => p.id)).toEqual(['c', 'd']);
    expect(result.selectedPhotoIds).toEqual([]);
    expect(result.message).toEqual({ text: 'Deleted 2 photos', type: 'success' });
    expect(deleteSelectedPhotos.perform(album([placed], pool), context('s', ['d']), undefined)!.message!.text).toBe('Deleted 1 photo');
  });

  it('the selection key does nothing without a selection', () => {
    expect(deleteSelectedPhotos.enabled!(album([placed], pool), context('s', []))).toBe(false);
    expect(deleteSelectedPhotos.keys!(keyEvent('Delete'))).toBe(true);
    expect(deleteSelectedPhotos.keys!(keyEvent('Backspace'))).toBe(true);
    expect(deleteSelectedPhotos.keys!(keyEvent('Backspace', { ctrlKey: true }))).toBe(false);
  });

  it('all photos: empty pool, covers without pictures in colour mode, every page one whole empty frame', () => {
    const margins = album([coverWithA, placed], pool);
    margins.settings = { ...margins.settings, margin: 25 };
    const result = deleteAllPhotos.perform(margins, context('s', ['a']), undefined)!;
    expect(result.photos).toEqual([]);
    expect(result.selectedPhotoIds).toEqual([]);
    expect(result.spreads![0]).toMatchObject({ frontImageId: null, backImageId: null, logoId: null, backMode: 'color' });
    const page = result.spreads![1] as InnerSpread;
    for (const [key, prefix] of [['left', 'l-'], ['right', 'r-']] as const) {
      expect(page[key]).toHaveLength(1);
      expect(page[key][0]).toMatchObject({ x: 0, y: 0, w: 100, h: 100, imageId: null, crop: { x: 0, y: 0 } });
      expect(page[key][0].id.startsWith(prefix)).toBe(true);
    }
  });

  it('all photos: nothing with an empty pool', () => {
    expect(deleteAllPhotos.enabled!(album([placed], []), context('s'))).toBe(false);
    expect(deleteAllPhotos.perform(album([placed], []), context('s'), undefined)).toBeNull();
  });
});

describe('the ✕ on a frame: remove the photo and reflow the page', () => {
  const right = [frame('r-1', d)];

  it('the only photo of a page leaves one empty whole-page frame; the other page is untouched', () => {
    const source = spread('s', [frame('l-1', a)], right);
    const result = clearSlot.perform(album([source], pool), context('s'), { spreadId: 's', page: 'left', frameId: 'l-1' })!;
    const next = result.spreads![0] as InnerSpread;
    expect(next.left).toHaveLength(1);
    expect(next.left[0]).toMatchObject({ x: 0, y: 0, w: 100, h: 100, imageId: null, crop: { x: 0, y: 0 } });
    expect(next.left[0].id).toMatch(/^l-/);
    expect(next.right).toBe(source.right);
  });

  it('three photos: the two others are re-fitted, keeping their zoom and dropping crop and rotation', () => {
    const source = spread(
      's',
      [frame('l-1', a), frame('l-2', b, { scale: 1.5, crop: { x: 9, y: 9 }, rotation: 30 }), frame('l-3', c), frame('l-4', null)],
      right,
    );
    const result = clearSlot.perform(album([source], pool), context('s'), { spreadId: 's', page: 'left', frameId: 'l-1' })!;
    const next = result.spreads![0] as InnerSpread;
    expect(next.left.map((f) => f.imageId)).toEqual(['b', 'c']);
    expect(next.left.map((f) => f.scale)).toEqual([1.5, 1]);
    expect(next.left[0].crop).toEqual({ x: 0, y: 0 });
    expect(next.left[0].rotation).toBeUndefined();
    for (const fitted of next.left) {
      expect(fitted.x).toBeGreaterThanOrEqual(2.5 - 0.05);
      expect(fitted.x + fitted.w).toBeLessThanOrEqual(97.5 + 0.05);
    }
    expect(next.right).toBe(source.right);
  });

  it.each([
    ['an unknown frame', { spreadId: 's', page: 'left', frameId: 'nope' }],
    ['a spread that is gone', { spreadId: 'gone', page: 'left', frameId: 'l-1' }],
    ['the cover', { spreadId: 'K', page: 'left', frameId: 'l-1' }],
  ] as const)('does nothing for %s', (_, args) => {
    expect(clearSlot.perform(album([cover('K'), spread('s', [frame('l-1', a)])], pool), context('s'), args)).toBeNull();
  });
});
