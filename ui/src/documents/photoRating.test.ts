// The star rating is an optional key: absent when a photo has none, so every store keeps the keys
// it always wrote; a rated photo keeps its rating through the session record and project files,
// and a bad value is read as none.
import { describe, expect, it } from 'vitest';
import { packProject } from './container/packProject';
import { readProject } from './container/readProject';
import { bytesReader } from './container/readers';
import { photo, rawProjectFile, sampleDocument, testSettings } from './container/containerTestSupport';
import { readRating } from './photoRating';
import { makeDocumentRecord, readDocumentRecord } from './storedRecord';

const manifestOf = (bytes: Uint8Array) => {
  const length = bytes[8] + (bytes[9] << 8) + (bytes[10] << 16) + bytes[11] * 2 ** 24;
  return JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + length)));
};

describe('star ratings in stored forms', () => {
  it.each([
    [3, 3],
    [1, 1],
    [0, undefined],
    [6, undefined],
    [2.5, undefined],
    ['5', undefined],
    [null, undefined],
  ])('reads %j as %j', (value, expected) => {
    expect(readRating(value)).toBe(expected);
  });

  it('session record: written only for rated photos, read back, bad values dropped', () => {
    const document = sampleDocument();
    document.photos[0] = { ...document.photos[0], rating: 1 };
    const record = makeDocumentRecord(document, 1);
    expect(record.photos[0]).toMatchObject({ rating: 1 });
    expect(Object.keys(record.photos[1])).toEqual(['id', 'name', 'size', 'aspectRatio', 'path']);
    const read = readDocumentRecord({ ...record, photos: [...record.photos, { id: 'x', rating: 'high' }] });
    expect(read.photos.map((p) => p.rating)).toEqual([1, undefined, undefined]);
    expect(read.photos[2]).not.toHaveProperty('rating');
  });

  it('project file: the manifest writes the key last and only when rated; the reader restores it', async () => {
    const document = sampleDocument();
    document.photos[1] = { ...document.photos[1], rating: 2 };
    const bytes = packProject(document, true, new Map(), 5);
    const manifest = manifestOf(bytes);
    expect(Object.keys(manifest.photos[0])).toEqual(['id', 'name', 'size', 'aspectRatio', 'path', 'fullType', 'fullLen', 'thumbLen']);
    expect(Object.keys(manifest.photos[1]).at(-1)).toBe('rating');
    // A file as an older writer made it (no key) and one with a rating both open.
    const older = rawProjectFile({ app: 'Quillbook', version: 2, settings: testSettings, spreads: [], photos: [{ ...photo('old'), fullType: 'image/jpeg', fullLen: 0, thumbLen: 0 }] });
    expect((await readProject(bytesReader(older))).photos[0]).not.toHaveProperty('rating');
    const rated = rawProjectFile({ app: 'Quillbook', version: 2, settings: testSettings, spreads: [], photos: [{ ...photo('new'), rating: 4, fullType: 'image/jpeg', fullLen: 0, thumbLen: 0 }] });
    expect((await readProject(bytesReader(rated))).photos[0].rating).toBe(4);
  });
});
