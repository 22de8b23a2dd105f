import { describe, expect, it } from 'vitest';
import type { PhotoRecord } from './albumTypes';
import { newCover, newSpread } from './newRecords';
import {
  isAlbumKey,
  makeDocumentRecord,
  newestFirst,
  protectedPhotoKeys,
  readDocumentRecord,
  recentSummary,
} from './storedRecord';
import { StoredFormError } from './storedForm';

const settings = { name: 'Trip', size: '12x8', unit: 'in' as const, presetFamily: 'inch' as const, margin: 10, gap: 5 };

describe('document record', () => {
  it('holds the settings as they are, stored photos and spreads, the card photo and the save time', () => {
    const photo: PhotoRecord = { id: 'p', name: 'p.jpg', size: 9, aspectRatio: 1.5, file: new Blob(['x']), url: 'blob:x' };
    const cover = { ...newCover(settings), backImageId: photo.id };
    const record = makeDocumentRecord({ settings, photos: [photo], spreads: [cover, newSpread(settings)] }, 1234);
    expect(record.settings).toBe(settings);
    expect(record.photos).toEqual([{ id: 'p', name: 'p.jpg', size: 9, aspectRatio: 1.5, path: null }]);
    expect(record.spreads[0]).toMatchObject({ isCover: true, backImageId: 'p' });
    expect(record.thumbId).toBe('p');
    expect(record.savedAt).toBe(1234);
  });
});

describe('which keys are albums', () => {
  it.each([
    ['__autosave__', true],
    ['proj_lq2x_ab12', true],
    ['proj_', true],
    ['project_1', false],
    ['__autosave__2', false],
    [42, false],
    [['proj_1'], false],
  ])('%j: %s', (key, listed) => {
    expect(isAlbumKey(key)).toBe(listed);
  });
});

describe('recent summaries', () => {
  it('fills in missing names, sizes, units, times and counts', () => {
    expect(recentSummary('proj_1', { settings: {}, photos: 'x', spreads: null, thumbId: '' })).toEqual({
      key: 'proj_1',
      name: 'Untitled Album',
      size: null,
      unit: 'in',
      savedAt: 0,
      spreadCount: 0,
      photoCount: 0,
      thumbId: null,
    });
  });

  it.each([[undefined], [null], ['text'], [{ photos: [] }], [{ settings: 'x' }]])('skips %j, which is no album', (record) => {
    expect(recentSummary('proj_1', record)).toBeNull();
  });

  it('sorts newest first and keeps the order of equal times', () => {
    const entries = [
      { key: 'a', savedAt: 5 },
      { key: 'b', savedAt: 9 },
      { key: 'c', savedAt: 5 },
    ];
    expect(newestFirst(entries).map((e) => e.key)).toEqual(['b', 'a', 'c']);
  });
});

describe('orphan protection', () => {
  it('protects the three entries of every photo any record names, ids read as texts', () => {
    const keys = protectedPhotoKeys([{ photos: [{ id: 'a' }, { id: 7 }, { name: 'no id' }] }, { photos: 'not a list' }, null, { settings: {} }]);
    expect([...keys].sort()).toEqual(['7', '7.display', '7.thumb', 'a', 'a.display', 'a.thumb']);
  });
});

describe('reading a stored record', () => {
  it('keeps usable photos, fills in unknown values and skips photos without an id', () => {
    const read = readDocumentRecord({
      settings: { ...settings, name: '   ' },
      photos: [{ id: 'a', name: 'a.jpg', size: 3, aspectRatio: 0.75, path: '/x/a.jpg' }, { name: 'lost' }, { id: 5, aspectRatio: 'wide' }],
      spreads: [],
      savedAt: 99,
    });
    expect(read.settings.name).toBe('Untitled Album');
    expect(read.photos).toEqual([
      { id: 'a', name: 'a.jpg', size: 3, aspectRatio: 0.75, path: '/x/a.jpg' },
      { id: '5', name: '', size: undefined, aspectRatio: 1, path: null },
    ]);
    expect(read.savedAt).toBe(99);
  });

  it.each([
    ['no record', null, 'The stored album is not a record.'],
    ['no settings', { photos: [] }, 'The stored album has no settings.'],
    ['settings that are a list', { settings: [] }, 'The stored album has no settings.'],
  ])('refuses %s', (_case, record, message) => {
    expect(() => readDocumentRecord(record)).toThrow(new StoredFormError(message));
  });
});
