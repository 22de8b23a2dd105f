import { describe, expect, it } from 'vitest';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord } from './albumTypes';
import { newCover, newSpread } from './newRecords';
import { photosById, restoreSpreads, storedPhoto, storeSpreads, StoredFormError } from './storedForm';

const photo = (id: string, extra: Partial<PhotoRecord> = {}): PhotoRecord => ({
  id,
  name: `${id}.jpg`,
  size: 1000,
  aspectRatio: 1.5,
  ...extra,
});

const settings = { name: 'Wedding', size: '10x10', margin: 10 };

function frame(image: PhotoRecord | null, extra: Partial<Frame> = {}): Frame {
  return { id: 'l-0.5', x: 2.5, y: 2.5, w: 95, h: 95, imageId: image?.id ?? null, crop: { x: 0, y: 0 }, ...extra };
}

describe('stored photo', () => {
  it('keeps exactly id, name, size, aspect ratio and path, never bytes', () => {
    const full = photo('a', {
      path: '/photos/a.jpg',
      file: new Blob(['x']),
      url: 'blob:a',
      thumbUrl: 'blob:t',
      thumbBlob: new Blob(['t']),
      displayReady: true,
      needsFull: false,
    });
    expect(storedPhoto(full)).toEqual({ id: 'a', name: 'a.jpg', size: 1000, aspectRatio: 1.5, path: '/photos/a.jpg' });
    expect(Object.keys(storedPhoto(photo('b')))).toEqual(['id', 'name', 'size', 'aspectRatio', 'path']);
    expect(storedPhoto(photo('b')).path).toBeNull();
  });
});

describe('stored spreads', () => {
  it('replaces frame images by ids and restores them, keeping layout keys and unknown keys', () => {
    const a = photo('a');
    const spread: InnerSpread = {
      ...newSpread(settings),
      left: [frame(a, { photoIndex: 0, photoRatio: 1.5, preserveAspect: false, cropCost: 0.125, scale: 1.4, rotation: -12.5 })],
      right: [frame(null, { id: 'r-0.25' })],
    };
    (spread as Record<string, unknown>).customNote = { kept: true };
    (spread.left[0] as Record<string, unknown>).futureKey = [1, 2];

    const [stored] = storeSpreads([spread]);
    const storedLeft = (stored as { left: Record<string, unknown>[] }).left[0];
    expect(storedLeft).not.toHaveProperty('image');
    expect(storedLeft).toMatchObject({ imageId: 'a', photoIndex: 0, cropCost: 0.125, futureKey: [1, 2] });
    // The id is the frame's last key, as in files and records written before.
    expect(Object.keys(storedLeft).at(-1)).toBe('imageId');
    expect((stored as { right: Record<string, unknown>[] }).right[0].imageId).toBeNull();

    // Through JSON, as the project file and the database keep it.
    const [restored] = restoreSpreads(JSON.parse(JSON.stringify([stored])), photosById([a]));
    expect(restored).toEqual(spread);
    expect((restored as InnerSpread).left[0].imageId).toBe(a.id);
  });

  it('stores the cover with photo ids for front, back and logo', () => {
    const logo = photo('logo');
    const cover: CoverSpread = { ...newCover(settings), logoId: logo.id };
    const [stored] = storeSpreads([cover]);
    expect(stored).toMatchObject({ isCover: true, logoId: 'logo', backImageId: null, frontImageId: null });
    expect(stored).not.toHaveProperty('logo');
    expect(stored).not.toHaveProperty('frontImage');
    expect(Object.keys(stored).slice(-3)).toEqual(['frontImageId', 'backImageId', 'logoId']);
    expect(restoreSpreads([stored], photosById([logo]))).toEqual([cover]);
  });

  it('restores references to photos that are gone as empty frames and an empty cover', () => {
    const stored = [
      { id: 'c', isCover: true, frontImageId: 'gone', backImageId: null, title: 'T' },
      { id: 's', bgLeft: '#ffffff', bgRight: '#ffffff', left: [{ id: 'l-1', x: 60, y: 0, w: 80, h: 100, imageId: 'gone', crop: { x: 3, y: 0 } }], right: [] },
    ];
    const [cover, inner] = restoreSpreads(stored, new Map());
    expect(cover).toMatchObject({ frontImageId: null, backImageId: null, logoId: null, title: 'T' });
    expect(cover).not.toHaveProperty('frontImage');
    // The rectangle stays, including a left-page frame drawn across the gutter.
    expect((inner as InnerSpread).left[0]).toEqual({ id: 'l-1', x: 60, y: 0, w: 80, h: 100, imageId: null, crop: { x: 3, y: 0 } });
  });

  it.each([
    ['a text instead of a list', 'spreads'],
    ['an entry that is not a record', ['not a spread']],
    ['a page that is not a list', [{ id: 's', left: 'oops', right: [] }]],
    ['a frame that is not a record', [{ id: 's', left: [], right: [null] }]],
  ])('rejects %s with a clear error', (_case, stored) => {
    expect(() => restoreSpreads(stored, new Map())).toThrow(StoredFormError);
  });

  it('restores a missing spread list as none', () => {
    expect(restoreSpreads(undefined, new Map())).toEqual([]);
  });
});
