// The session store: every open album's working copy inside the web view's database. One
// document record per album under its project key, and photo bytes shared by all albums under
// the photo id. A save stores a record together with the bytes it is the first to name, in one
// transaction, and collection waits for writes of this page in flight, so a record never names
// bytes that were swept meanwhile.
import type { AlbumDocument, AlbumSettings, PhotoRecord, Spread } from './albumTypes';
import { hasNative, localFileUrl } from '../shell/bridge';
import { photosById, restoreSpreads } from './storedForm';
import {
  isAlbumKey,
  makeDocumentRecord,
  newestFirst,
  photoEntryKeys,
  protectedPhotoKeys,
  readDocumentRecord,
  recentSummary,
  type RecentEntry,
} from './storedRecord';
import { PHOTO_STORE, PROJECT_STORE, transactionDone, withSessionDatabase } from './sessionDatabase';

export type LoadedDocument = {
  settings: AlbumSettings;
  photos: PhotoRecord[];
  spreads: Spread[];
  savedAt: number;
};

const writesInFlight = new Set<Promise<unknown>>();

/** Marks a sequence of writes (bytes, then the record) that collection must not cut through. */
export function asOneWrite<T>(work: () => Promise<T>): Promise<T> {
  const running = work();
  writesInFlight.add(running);
  const forget = () => writesInFlight.delete(running);
  running.then(forget, forget);
  return running;
}

async function writesSettled(): Promise<void> {
  while (writesInFlight.size > 0) await Promise.allSettled([...writesInFlight]);
}

const asBlob = (value: unknown): Blob | null => (value instanceof Blob ? value : null);

/** Photos whose byte requests are issued in one go before the next group waits for them. */
const PHOTOS_PER_STEP = 48;

/**
 * Issues the byte writes of these photos: the thumbnail always; with the native half, a photo on
 * disk keeps no other bytes here (its original is read from the file); else the display
 * rendition and the original's bytes. A long list goes in steps, each issued from the previous
 * step's last success, so the interface thread is never held for the whole pool; the
 * transaction stays open between steps.
 */
function putPhotoBytes(tx: IDBTransaction, photos: readonly PhotoRecord[]): void {
  if (photos.length === 0) return;
  const store = tx.objectStore(PHOTO_STORE);
  const native = hasNative();
  const step = (from: number) => {
    let last: IDBRequest | null = null;
    for (const photo of photos.slice(from, from + PHOTOS_PER_STEP)) {
      const [originalKey, thumbKey, displayKey] = photoEntryKeys(photo.id);
      if (photo.thumbBlob) last = store.put(photo.thumbBlob, thumbKey);
      if (native && photo.path) {
        store.delete(displayKey);
        last = store.delete(originalKey);
      } else {
        if (photo.displayBlob) last = store.put(photo.displayBlob, displayKey);
        if (photo.file) last = store.put(photo.file, originalKey);
      }
    }
    const next = from + PHOTOS_PER_STEP;
    if (next >= photos.length) return;
    if (last) last.addEventListener('success', () => step(next));
    else step(next);
  };
  step(0);
}

/**
 * One save in one transaction: the document record under the key and the bytes of `photos`.
 * Either all of it is stored or none, so a record never names photos whose bytes are missing
 * from the same save. The record goes first: a record that cannot be stored fails the save
 * before any bytes are issued. Answers the record's save time.
 */
export async function writeAlbum(key: string, document: AlbumDocument, photos: readonly PhotoRecord[]): Promise<number> {
  const savedAt = Date.now();
  const record = makeDocumentRecord(document, savedAt);
  await withSessionDatabase(async (db) => {
    const tx = db.transaction(photos.length > 0 ? [PHOTO_STORE, PROJECT_STORE] : PROJECT_STORE, 'readwrite');
    const done = transactionDone(tx);
    try {
      tx.objectStore(PROJECT_STORE).put(record, key);
    } catch (error) {
      done.catch(() => {});
      tx.abort();
      throw error;
    }
    putPhotoBytes(tx, photos);
    await done;
  });
  return savedAt;
}

/** Writes the bytes of these photos in one transaction; an empty list does nothing. */
export async function writePhotoBytes(photos: readonly PhotoRecord[]): Promise<void> {
  if (photos.length === 0) return;
  await withSessionDatabase(async (db) => {
    const tx = db.transaction(PHOTO_STORE, 'readwrite');
    const done = transactionDone(tx);
    putPhotoBytes(tx, photos);
    await done;
  });
}

/** Writes the document record under the key; answers the record's save time. */
export function writeDocument(key: string, document: AlbumDocument): Promise<number> {
  return writeAlbum(key, document, []);
}

/** Every photo's bytes and the record, in one transaction. */
export function saveDocument(key: string, document: AlbumDocument): Promise<number> {
  return asOneWrite(() => writeAlbum(key, document, document.photos));
}

type PhotoBytes = { original: Blob | null; thumb: Blob | null; display: Blob | null };

/** A photo record from its stored form and bytes; null when no bytes of it are left. */
function loadedPhoto(stored: ReturnType<typeof readDocumentRecord>['photos'][number], bytes: PhotoBytes): PhotoRecord | null {
  const { original, thumb, display } = bytes;
  const base: PhotoRecord = { ...stored, path: stored.path };
  if (original) {
    const url = URL.createObjectURL(display ?? original);
    return {
      ...base,
      file: original,
      url,
      thumbBlob: thumb,
      thumbUrl: thumb ? URL.createObjectURL(thumb) : display ? URL.createObjectURL(original) : url,
      displayBlob: display,
      displayReady: true,
      needsFull: false,
    };
  }
  if (!thumb) return null;
  const thumbUrl = URL.createObjectURL(thumb);
  const needsFull = !stored.path;
  if (hasNative() && stored.path) {
    return {
      ...base,
      file: null,
      thumbBlob: thumb,
      thumbUrl,
      url: `${localFileUrl(stored.path)}?v=${Date.now()}`,
      displayBlob: null,
      displayReady: false,
      needsFull,
    };
  }
  return {
    ...base,
    file: null,
    thumbBlob: thumb,
    thumbUrl,
    url: display ? URL.createObjectURL(display) : thumbUrl,
    displayBlob: display,
    displayReady: display !== null,
    needsFull,
  };
}

function releaseUrls(photos: readonly PhotoRecord[]): void {
  const urls = new Set(photos.flatMap((p) => [p.url, p.thumbUrl]).filter((u): u is string => !!u && u.startsWith('blob:')));
  for (const url of urls) URL.revokeObjectURL(url);
}

/**
 * Reads an album back: photos whose bytes are all gone leave the pool, and frames that showed
 * them come back empty. Null when no record exists; a damaged record rejects with a
 * `StoredFormError` and stays stored as it is.
 */
export async function loadDocument(key: string): Promise<LoadedDocument | null> {
  return withSessionDatabase(async (db) => {
    const recordTx = db.transaction(PROJECT_STORE, 'readonly');
    const recordRequest = recordTx.objectStore(PROJECT_STORE).get(key);
    await transactionDone(recordTx);
    if (recordRequest.result === undefined) return null;
    const record = readDocumentRecord(recordRequest.result);

    const bytesTx = db.transaction(PHOTO_STORE, 'readonly');
    const store = bytesTx.objectStore(PHOTO_STORE);
    const requests = record.photos.map((photo) => photoEntryKeys(photo.id).map((entry) => store.get(entry)));
    await transactionDone(bytesTx);

    const photos = record.photos
      .map((photo, index) => {
        const [original, thumb, display] = requests[index].map((request) => asBlob(request.result));
        return loadedPhoto(photo, { original, thumb, display });
      })
      .filter((photo): photo is PhotoRecord => photo !== null);
    try {
      const spreads = restoreSpreads(record.spreads, photosById(photos));
      return { settings: record.settings, photos, spreads, savedAt: record.savedAt };
    } catch (error) {
      releaseUrls(photos);
      throw error;
    }
  });
}

/** The albums found in the store, newest save first, each with its card image. */
export async function listRecents(): Promise<RecentEntry[]> {
  return withSessionDatabase(async (db) => {
    const listTx = db.transaction(PROJECT_STORE, 'readonly');
    const keysRequest = listTx.objectStore(PROJECT_STORE).getAllKeys();
    const recordsRequest = listTx.objectStore(PROJECT_STORE).getAll();
    await transactionDone(listTx);

    const summaries = keysRequest.result
      .map((key, index) => (isAlbumKey(key) ? recentSummary(key, recordsRequest.result[index]) : null))
      .filter((summary) => summary !== null);

    const thumbTx = db.transaction(PHOTO_STORE, 'readonly');
    const store = thumbTx.objectStore(PHOTO_STORE);
    const thumbRequests = summaries.map((summary) =>
      summary.thumbId ? [store.get(`${summary.thumbId}.thumb`), store.get(summary.thumbId)] : [],
    );
    await transactionDone(thumbTx);

    const entries = summaries.map(({ thumbId: _thumbId, ...summary }, index): RecentEntry => {
      const [thumb, original] = thumbRequests[index].map((request) => asBlob(request.result));
      const image = thumb ?? original ?? null;
      return { ...summary, thumbUrl: image ? URL.createObjectURL(image) : null };
    });
    return newestFirst(entries);
  });
}

/**
 * Deletes every photo entry that no record names (records under any key protect their photos,
 * also those that are not listed as albums). Answers how many entries went.
 */
export async function collectOrphans(): Promise<number> {
  for (;;) {
    await writesSettled();
    const deleted = await withSessionDatabase(async (db) => {
      // A save may have begun while the database opened; let it finish first. Saves that
      // begin after this transaction exists queue behind it.
      if (writesInFlight.size > 0) return null;
      const tx = db.transaction([PROJECT_STORE, PHOTO_STORE], 'readwrite');
      const photoStore = tx.objectStore(PHOTO_STORE);
      const recordsRequest = tx.objectStore(PROJECT_STORE).getAll();
      const photoKeysRequest = photoStore.getAllKeys();
      let count = 0;
      // Requests finish in order, so both results are here; deleting inside the same
      // transaction keeps any write from slipping in between the check and the delete.
      photoKeysRequest.onsuccess = () => {
        const keep = protectedPhotoKeys(recordsRequest.result);
        for (const key of photoKeysRequest.result) {
          if ((typeof key === 'string' || typeof key === 'number') && keep.has(String(key))) continue;
          photoStore.delete(key);
          count += 1;
        }
      };
      await transactionDone(tx);
      return count;
    });
    if (deleted !== null) return deleted;
  }
}

/** Removes an album's record, then sweeps the photo bytes no other album names. */
export async function deleteDocument(key: string): Promise<number> {
  await withSessionDatabase(async (db) => {
    const tx = db.transaction(PROJECT_STORE, 'readwrite');
    tx.objectStore(PROJECT_STORE).delete(key);
    await transactionDone(tx);
  });
  return collectOrphans();
}

/** Frees the card images of a recent list that is no longer shown. */
export function releaseRecentThumbs(entries: readonly RecentEntry[]): void {
  for (const entry of entries) if (entry.thumbUrl) URL.revokeObjectURL(entry.thumbUrl);
}
