import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AlbumDocument, AlbumSettings, CoverSpread, InnerSpread, PhotoRecord } from './albumTypes';
import { setNativeForTesting } from '../shell/bridge';
import { newCover, newSpread } from './newRecords';
import {
  collectOrphans,
  deleteDocument,
  listRecents,
  loadDocument,
  releaseRecentThumbs,
  saveDocument,
  writeAlbum,
  writeDocument,
  writePhotoBytes,
} from './sessionStore';
import { StoredFormError } from './storedForm';
import { AlbumSession } from './albumSession';
import { AutosaveScheduler, autosaveTask } from './autosave';
import { PHOTO_STORE, PROJECT_STORE, openSessionDatabase } from './sessionDatabase';
import { deleteSessionDatabase } from './sessionDatabaseTesting';

const settings = (name: string): AlbumSettings => ({ name, size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 });
const bytes = (text: string, type = 'image/jpeg') => new Blob([text], { type });

function browserPhoto(id: string): PhotoRecord {
  return {
    id,
    name: `${id}.jpg`,
    size: 100,
    aspectRatio: 1.5,
    file: bytes(`original ${id}`),
    thumbBlob: bytes(`thumb ${id}`),
    displayBlob: bytes(`display ${id}`),
  };
}

function album(name: string, photos: PhotoRecord[]): AlbumDocument {
  const spread = newSpread(settings(name));
  spread.left[0] = { ...spread.left[0], imageId: photos[0]?.id ?? null, photoIndex: 0, cropCost: 0.25 };
  return { settings: settings(name), photos, spreads: [spread] };
}

async function photoKeys(): Promise<string[]> {
  const db = await openSessionDatabase();
  const request = db.transaction(PHOTO_STORE).objectStore(PHOTO_STORE).getAllKeys();
  const keys = await new Promise<IDBValidKey[]>((resolve) => (request.onsuccess = () => resolve(request.result)));
  db.close();
  return (keys as string[]).sort();
}

async function putRecord(key: string, record: unknown): Promise<void> {
  const db = await openSessionDatabase();
  const tx = db.transaction(PROJECT_STORE, 'readwrite');
  tx.objectStore(PROJECT_STORE).put(record, key);
  await new Promise((resolve) => (tx.oncomplete = resolve));
  db.close();
}

beforeEach(async () => {
  setNativeForTesting(false);
  await deleteSessionDatabase();
});
afterEach(() => {
  setNativeForTesting(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('photo bytes', () => {
  it('stores original, thumbnail and display in a browser, and only the thumbnail of a path photo with the native half', async () => {
    await writePhotoBytes([browserPhoto('web')]);
    expect(await photoKeys()).toEqual(['web', 'web.display', 'web.thumb']);

    // The same photo written again from disk with the native half drops its other bytes.
    setNativeForTesting(true);
    await writePhotoBytes([{ ...browserPhoto('web'), path: '/photos/web.jpg' }]);
    expect(await photoKeys()).toEqual(['web.thumb']);
  });

  it('does nothing for an empty list', async () => {
    await writePhotoBytes([]);
    expect(await photoKeys()).toEqual([]);
  });
});

describe('saving and loading', () => {
  it('reads an album back with its photos, frames and the layout keys the frames carry', async () => {
    const a = browserPhoto('a');
    const document = album('Wedding', [a, browserPhoto('b')]);
    const savedAt = await saveDocument('proj_1_x', document);

    const loaded = await loadDocument('proj_1_x');
    expect(loaded).not.toBeNull();
    expect(loaded!.savedAt).toBe(savedAt);
    expect(loaded!.settings).toEqual(document.settings);
    expect(loaded!.photos.map((p) => p.id)).toEqual(['a', 'b']);
    const [photo] = loaded!.photos;
    expect(photo).toMatchObject({ displayReady: true, needsFull: false, path: null });
    expect(await photo.file!.text()).toBe('original a');
    expect(await (await fetch(photo.url!)).text()).toBe('display a');
    expect(await (await fetch(photo.thumbUrl!)).text()).toBe('thumb a');
    const frame = (loaded!.spreads[0] as InnerSpread).left[0];
    expect(frame.imageId).toBe(photo.id);
    expect(frame).toMatchObject({ photoIndex: 0, cropCost: 0.25, x: 2.5, w: 95 });
  });

  it('answers null for an album that is not stored', async () => {
    expect(await loadDocument('proj_missing')).toBeNull();
  });

  it('drops photos whose bytes are gone and empties their frames', async () => {
    const lost: PhotoRecord = { id: 'lost', name: 'lost.jpg', aspectRatio: 1 };
    await saveDocument('proj_2', album('Trip', [lost]));
    const loaded = await loadDocument('proj_2');
    expect(loaded!.photos).toEqual([]);
    expect((loaded!.spreads[0] as InnerSpread).left[0]).toMatchObject({ imageId: null, x: 2.5 });
  });

  it.each([
    ['with the native half, its file address', true, { displayReady: false, needsFull: false }],
    ['in a browser, its thumbnail', false, { displayReady: false, needsFull: false }],
  ])('shows a path photo kept as a thumbnail through %s', async (_case, native, expected) => {
    setNativeForTesting(native);
    const disk: PhotoRecord = { id: 'disk', name: 'disk.jpg', aspectRatio: 1, path: '/photos/disk.jpg', thumbBlob: bytes('t') };
    await saveDocument('proj_3', album('Disk', [disk]));
    const [photo] = (await loadDocument('proj_3'))!.photos;
    expect(photo).toMatchObject({ ...expected, file: null, path: '/photos/disk.jpg' });
    if (native) expect(photo.url).toMatch(/^albora-file:.*\?v=\d+$/);
    else expect(photo.url).toBe(photo.thumbUrl);
  });

  it('marks a thumbnail-only photo without a path as needing its original', async () => {
    await writePhotoBytes([{ ...browserPhoto('thin'), file: null, displayBlob: null }]);
    await writeDocument('proj_4', album('Thin', [{ id: 'thin', name: 'thin.jpg', aspectRatio: 1 }]));
    const [photo] = (await loadDocument('proj_4'))!.photos;
    expect(photo).toMatchObject({ needsFull: true, displayReady: false, file: null });
  });

  it('refuses a damaged record with a clear error and leaves it stored', async () => {
    await putRecord('proj_bad', { settings: settings('Bad'), photos: [], spreads: 'not a list' });
    await expect(loadDocument('proj_bad')).rejects.toBeInstanceOf(StoredFormError);
    await putRecord('proj_worse', { photos: [] });
    await expect(loadDocument('proj_worse')).rejects.toThrow('The stored album has no settings.');
    expect((await listRecents()).map((r) => r.key)).toEqual(['proj_bad']);
  });
});

describe('one save, one transaction', () => {
  it('stores a pool larger than one step of writes completely', async () => {
    const photos = Array.from({ length: 130 }, (_, i) => browserPhoto(`p${i}`));
    await saveDocument('proj_big', album('Big', photos));
    expect(await photoKeys()).toHaveLength(390);
    expect((await loadDocument('proj_big'))!.photos.map((p) => p.id)).toEqual(photos.map((p) => p.id));
  });

  it('leaves no bytes behind when the record cannot be stored', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const unclonable = { ...album('Fail', []), settings: { ...settings('Fail'), activeVibe: (() => 'x') as unknown as string } };
    await expect(writeAlbum('proj_fail', unclonable, [browserPhoto('p')])).rejects.toThrow();
    expect(await photoKeys()).toEqual([]);
    expect(await listRecents()).toEqual([]);
  });
});

describe('recent albums', () => {
  it('lists only the autosave record and project keys, newest first, with counts and card images', async () => {
    const front = browserPhoto('front');
    const inside = browserPhoto('inside');
    const cover: CoverSpread = { ...newCover(settings('Old')), frontImageId: front.id };
    await saveDocument('proj_old', { settings: settings('Old'), photos: [inside, front], spreads: [cover, album('Old', [inside]).spreads[0]] });
    vi.spyOn(Date, 'now').mockReturnValue(Date.now() + 60_000);
    await saveDocument('__autosave__', album('Session', []));
    await saveDocument('elsewhere', album('Hidden', [browserPhoto('kept')]));
    await putRecord('proj_nosettings', { photos: [] });
    await putRecord('proj_nameless', { settings: {}, photos: 'x', spreads: [1, 2, 3] });

    const recents = await listRecents();
    expect(recents.map((r) => [r.key, r.name, r.size, r.unit, r.spreadCount, r.photoCount])).toEqual([
      ['__autosave__', 'Session', '10x10', 'in', 1, 0],
      ['proj_old', 'Old', '10x10', 'in', 2, 2],
      ['proj_nameless', 'Untitled Album', null, 'in', 3, 0],
    ]);
    expect(recents[0].thumbUrl).toBeNull();
    // The cover's front photo stands for the album even though a frame shows another photo.
    expect(await (await fetch(recents[1].thumbUrl!)).text()).toBe('thumb front');
    releaseRecentThumbs(recents);

    // The unlisted record still protects its photo's bytes.
    expect(await collectOrphans()).toBe(0);
    expect(await photoKeys()).toContain('kept.thumb');
  });

  it('falls back to the original bytes for a card image without a thumbnail', async () => {
    await saveDocument('proj_x', album('X', [{ ...browserPhoto('p'), thumbBlob: null }]));
    const [entry] = await listRecents();
    expect(await (await fetch(entry.thumbUrl!)).text()).toBe('original p');
  });
});

describe('deleting and collecting', () => {
  it('deleting one of two albums removes exactly its own photo entries', async () => {
    await saveDocument('proj_a', album('A', [browserPhoto('a1'), browserPhoto('a2')]));
    await saveDocument('proj_b', album('B', [browserPhoto('b1')]));
    expect(await deleteDocument('proj_a')).toBe(6);
    expect(await photoKeys()).toEqual(['b1', 'b1.display', 'b1.thumb']);
    expect((await listRecents()).map((r) => r.key)).toEqual(['proj_b']);
  });

  it('keeps the bytes of a photo in the pool that no frame shows, and sweeps bytes nobody names', async () => {
    const document = album('Pool', [browserPhoto('shown'), browserPhoto('unplaced')]);
    await saveDocument('proj_pool', document);
    await writePhotoBytes([browserPhoto('stray')]);
    expect(await collectOrphans()).toBe(3);
    expect(await photoKeys()).toEqual(['shown', 'shown.display', 'shown.thumb', 'unplaced', 'unplaced.display', 'unplaced.thumb']);
  });

  it('lets a save in flight finish before collecting, so fresh bytes are never swept', async () => {
    for (let round = 0; round < 5; round++) {
      const saving = saveDocument(`proj_race${round}`, album('Race', [browserPhoto(`r${round}`)]));
      const collected = await collectOrphans();
      await saving;
      expect(collected).toBe(0);
    }
    expect(await photoKeys()).toHaveLength(15);
  });
});

describe('autosave', () => {
  it('saves a burst of ten edits once, 800 ms after the last, with the last state', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const session = new AlbumSession();
    session.begin('proj_burst');
    const saves: AlbumDocument[] = [];
    const savedTimes: number[] = [];
    const task = autosaveTask(session, (savedAt) => savedTimes.push(savedAt));
    const scheduler = new AutosaveScheduler((snapshot) => {
      saves.push(snapshot);
      return task(snapshot);
    });

    for (let edit = 1; edit <= 10; edit++) {
      scheduler.schedule(album(`Edit ${edit}`, [browserPhoto('p')]));
      vi.advanceTimersByTime(edit < 10 ? 50 : 0);
    }
    vi.advanceTimersByTime(799);
    expect(saves).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(saves).toHaveLength(1);
    await scheduler.idle();

    expect(saves[0].settings.name).toBe('Edit 10');
    expect(savedTimes).toHaveLength(1);
    expect((await listRecents()).map((r) => r.name)).toEqual(['Edit 10']);
    expect([...session.written]).toEqual(['p']);
  });

  it('writes a photo’s bytes only once per album, until the written set is emptied', async () => {
    const session = new AlbumSession();
    session.begin('proj_once');
    const task = autosaveTask(session, () => {});
    await task(album('Once', [browserPhoto('p')]));
    // Bytes swept behind the album's back are not rewritten while the set remembers them…
    await deleteSessionDatabase();
    await task(album('Once', [browserPhoto('p')]));
    expect(await photoKeys()).toEqual([]);
    // …and are written again once a relink empties it.
    session.forgetWritten();
    await task(album('Once', [browserPhoto('p')]));
    expect(await photoKeys()).toEqual(['p', 'p.display', 'p.thumb']);
  });

  it('does not mark the album saved when another album took over during the save', async () => {
    const session = new AlbumSession();
    session.begin('proj_first');
    const seen: number[] = [];
    const running = autosaveTask(session, (t) => seen.push(t))(album('First', []));
    session.begin('proj_second');
    await running;
    expect(seen).toEqual([]);
    expect((await listRecents()).map((r) => r.key)).toEqual(['proj_first']);
  });

  it('logs a failed autosave and carries on', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const session = new AlbumSession();
    session.begin('proj_fail');
    const unclonable = { ...album('Fail', []), settings: { ...settings('Fail'), activeVibe: (() => 'x') as unknown as string } };
    await autosaveTask(session, () => {})(unclonable);
    expect(logged).toHaveBeenCalledWith('Autosave failed', expect.anything());
  });
});
