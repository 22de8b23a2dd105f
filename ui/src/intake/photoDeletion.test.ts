import { describe, expect, it } from 'vitest';
import type { CoverSpread, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { newCover, newSpread } from '../documents/newRecords';
import { withoutPhotoReferences } from '../documents/albumRules';
import { deletedMessage, spreadsWithoutAnyPhoto, withoutPhotos } from './photoDeletion';

const photo = (id: string): PhotoRecord => ({ id, name: `${id}.jpg`, size: 10, aspectRatio: 1.5 });
const settings = { name: 'Trip', size: '10x10', margin: 10, spreadBg: '#ffffff' };

function album() {
  const [a, b, c] = ['a', 'b', 'c'].map(photo);
  const cover: CoverSpread = { ...newCover(settings), frontImageId: a.id, backImageId: b.id, logoId: c.id };
  const spread = newSpread(settings);
  const inner: InnerSpread = {
    ...spread,
    left: [{ ...spread.left[0], imageId: a.id, crop: { x: 4, y: -2 }, scale: 1.5 }],
    right: [{ ...spread.right[0], imageId: c.id, crop: { x: 1, y: 1 } }],
  };
  return { photos: [a, b, c], selection: [a, c], spreads: [cover, inner] as Spread[] };
}

/** What deleting does to each piece of the album, as the pool's operations apply it. */
function deletePhotos(state: ReturnType<typeof album>, ids: string[]) {
  const removed = new Set(ids);
  return {
    photos: withoutPhotos(state.photos, removed),
    selection: withoutPhotos(state.selection, removed),
    spreads: withoutPhotoReferences(state.spreads, removed),
  };
}

describe('deleting photos', () => {
  it('clears frames in place and turns a deleted back photo into the back colour', () => {
    const next = deletePhotos(album(), ['a', 'b']);
    expect(next.photos.map((p) => p.id)).toEqual(['c']);
    expect(next.selection.map((p) => p.id)).toEqual(['c']);
    const [cover, inner] = next.spreads as [CoverSpread, InnerSpread];
    expect(cover).toMatchObject({ frontImageId: null, backImageId: null, backMode: 'color', logoId: 'c' });
    expect(inner.left[0]).toMatchObject({ imageId: null, crop: { x: 0, y: 0 }, scale: 1.5, x: 2.5, w: 95 });
    expect(inner.right[0].imageId).toBe('c');
  });

  it('matches references by id, also on arrangement copies of a record', () => {
    const next = deletePhotos(album(), ['c']);
    const [cover, inner] = next.spreads as [CoverSpread, InnerSpread];
    expect(cover.logoId).toBeNull();
    expect(cover.backMode).toBe('photo');
    expect(inner.right[0]).toMatchObject({ imageId: null, crop: { x: 0, y: 0 } });
    expect(inner.left[0].imageId).toBe('a');
  });

  it('resets every page to one empty full-page frame when all photos go, margins or not', () => {
    const [cover, inner] = spreadsWithoutAnyPhoto(album().spreads) as [CoverSpread, InnerSpread];
    expect(cover).toMatchObject({ frontImageId: null, backImageId: null, logoId: null });
    for (const [page, prefix] of [[inner.left, 'l-'], [inner.right, 'r-']] as const) {
      expect(page).toHaveLength(1);
      expect(page[0]).toMatchObject({ x: 0, y: 0, w: 100, h: 100, imageId: null, crop: { x: 0, y: 0 } });
      expect(page[0].id.startsWith(prefix)).toBe(true);
    }
  });

  it.each([
    [1, 'Deleted 1 photo'],
    [3, 'Deleted 3 photos'],
  ])('reports %i deletions as %j', (count, text) => {
    expect(deletedMessage(count)).toBe(text);
  });
});
