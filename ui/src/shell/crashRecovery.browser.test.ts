import { beforeEach, describe, expect, it } from 'vitest';
import { clearAutosavedSession } from './crashRecovery';
import { listRecents, saveDocument } from '../documents/sessionStore';
import { newSpread } from '../documents/newRecords';
import { DATABASE_NAME, PHOTO_STORE, openSessionDatabase } from '../documents/sessionDatabase';
import type { AlbumDocument, PhotoRecord } from '../documents/albumTypes';

const settings = { name: 'S', size: '10x10', unit: 'in' as const, presetFamily: 'inch' as const, margin: 10, gap: 5 };
const photo = (id: string): PhotoRecord => ({ id, name: id, aspectRatio: 1, thumbBlob: new Blob([id]) });
const album = (name: string, photos: PhotoRecord[]): AlbumDocument => ({ settings: { ...settings, name }, photos, spreads: [newSpread(settings)] });

beforeEach(
  () =>
    new Promise<void>((resolve, reject) => {
      const request = indexedDB.deleteDatabase(DATABASE_NAME);
      request.onsuccess = () => resolve();
      request.onerror = () => reject(request.error);
    }),
);

describe('start fresh', () => {
  it('deletes the autosaved session and the photo bytes only it named, and nothing else', async () => {
    await saveDocument('__autosave__', album('Crashing', [photo('mine'), photo('shared')]));
    await saveDocument('proj_safe', album('Safe', [photo('shared')]));
    await clearAutosavedSession();
    expect((await listRecents()).map((r) => r.key)).toEqual(['proj_safe']);
    const db = await openSessionDatabase();
    const request = db.transaction(PHOTO_STORE).objectStore(PHOTO_STORE).getAllKeys();
    const keys = await new Promise((done) => (request.onsuccess = () => done(request.result)));
    db.close();
    expect(keys).toEqual(['shared.thumb']);
  });

  it('also works on a first start, before anything was stored', async () => {
    await expect(clearAutosavedSession()).resolves.toBeUndefined();
  });
});
