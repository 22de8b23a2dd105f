// Import runs: picked paths or file objects, in batches of B photos imported side by side,
// duplicates (same name and size) skipped, photos and progress published after a batch (batches
// landing in quick succession together), and a pause between batches while the window is hidden.
import type { PhotoRecord } from '../documents/albumTypes';
import { hasNative } from '../shell/bridge';
import { announcePhotoPaths, decodeInView, fileWithPath, importPhotoFile, importPhotoPath, readOriginalBytes } from './importTiers';
import { mimeForImport, needsNativeDecoder } from './mediaTypes';
import { notify } from '../shell/statusLine';
import { sortByNameNatural } from './naturalOrder';
import { duplicateKey, type PhotoFile } from './photoRecords';

export interface ImportProgress {
  done: number;
  total: number;
}

/** Picked file record: the answer element of `pick_photos`, and a native drop's path. */
export interface PickedFile {
  path: string;
  name: string;
  size: number;
}

export interface ImportTarget {
  /** Photos already in the pool, for duplicate keys. */
  existing: () => readonly PhotoRecord[];
  /** Appends one batch of records to the end of the pool. */
  addPhotos: (photos: PhotoRecord[]) => void;
  /** The run's own progress: first as it starts, then after every batch, null once it ends. */
  onProgress: (progress: ImportProgress | null) => void;
  /**
   * False once the album the run began in was closed or replaced: the run then adds nothing more
   * and starts no further batch.
   */
  albumCurrent?: () => boolean;
  /** Asks for display images of the imported photos once the run ends. */
  requestDisplays?: (photos: PhotoRecord[]) => void;
}

export function importBatchSize(native = hasNative(), threads = globalThis.navigator?.hardwareConcurrency): number {
  if (!native) return 8;
  return Math.max(4, threads && threads > 0 ? threads : 4);
}

/** Resolves at once while the page is visible, else when it becomes visible again. */
export function whenVisible(doc: Document | undefined = globalThis.document): Promise<void> {
  if (!doc || doc.visibilityState !== 'hidden') return Promise.resolve();
  return new Promise((resolve) => {
    const onChange = () => {
      if (doc.visibilityState === 'hidden') return;
      doc.removeEventListener('visibilitychange', onChange);
      resolve();
    };
    doc.addEventListener('visibilitychange', onChange);
  });
}

/** Lets the interface draw before the next batch. */
const nextFrame = () =>
  new Promise<void>((resolve) =>
    typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => resolve()) : setTimeout(resolve, 0),
  );

/** Keys of the photos already in the pool. */
const knownKeys = (target: ImportTarget) => new Set(target.existing().map(duplicateKey));

/** One item's outcome: the new record, the duplicate key of a photo already imported, or null (failed). */
type Outcome = PhotoRecord | string | null;

/**
 * The pool photos a run's items stand for, in import order and once each: the photos it imported
 * and those already in the pool that it skipped as duplicates (for placing dropped files).
 */
function photosOfRun(outcomes: readonly Outcome[], kept: readonly PhotoRecord[], target: ImportTarget): PhotoRecord[] {
  const byKey = new Map<string, PhotoRecord>();
  for (const photo of [...target.existing(), ...kept]) if (!byKey.has(duplicateKey(photo))) byKey.set(duplicateKey(photo), photo);
  const seen = new Set<string>();
  return outcomes.flatMap((outcome) => {
    const photo = typeof outcome === 'string' ? byKey.get(outcome) : outcome;
    if (!photo || seen.has(photo.id)) return [];
    seen.add(photo.id);
    return [photo];
  });
}

/**
 * Least time between two publications of a run (photos appended, progress): every publication
 * redraws the studio, so batches landing closer together than this are appended together. The
 * first batch shows at once; what is still pending when the run ends is appended then.
 */
export const PUBLISH_INTERVAL_MS = 150;

async function runBatches<T>(
  items: readonly T[],
  target: ImportTarget,
  known: Set<string>,
  importOne: (item: T, known: Set<string>) => Promise<Outcome>,
  publishInterval: number,
): Promise<PhotoRecord[]> {
  const batch = importBatchSize();
  const kept: PhotoRecord[] = [];
  const outcomes: Outcome[] = [];
  const progress = { done: 0, total: items.length };
  const startBatch = async (start: number) => {
    await whenVisible();
    return Promise.all(items.slice(start, start + batch).map((item) => importOne(item, known)));
  };
  // Photos and progress made since the last publication.
  let pending: PhotoRecord[] = [];
  let pendingDone = 0;
  let lastPublished = -Infinity;
  const publish = () => {
    if (pending.length > 0) target.addPhotos(pending);
    kept.push(...pending);
    progress.done += pendingDone;
    target.onProgress({ ...progress });
    pending = [];
    pendingDone = 0;
    lastPublished = performance.now();
  };
  target.onProgress({ ...progress });
  try {
    let running = items.length > 0 ? startBatch(0) : null;
    for (let start = 0; running; start += batch) {
      const results = await running;
      if (target.albumCurrent && !target.albumCurrent()) break;
      outcomes.push(...results);
      pending.push(...results.filter((p): p is PhotoRecord => p !== null && typeof p !== 'string'));
      pendingDone += results.length;
      const last = start + batch >= items.length;
      if (!last && performance.now() - lastPublished < publishInterval) {
        running = startBatch(start + batch);
        continue;
      }
      publish();
      // The next batch starts once this one's slowest photo is in, and its photos are made while
      // the interface redraws; they are appended only after that redraw.
      const redrawn = nextFrame();
      running = last ? null : startBatch(start + batch);
      await redrawn;
    }
  } finally {
    target.onProgress(null);
    // Photos of an album that was closed meanwhile are in no pool: they need no display image.
    const wanted = target.albumCurrent?.() ?? true;
    if (kept.length > 0 && wanted && target.requestDisplays) setTimeout(() => target.requestDisplays!(kept), 0);
  }
  return target.albumCurrent && !target.albumCurrent() ? [] : photosOfRun(outcomes, kept, target);
}

async function importPicked(record: PickedFile, known: Set<string>): Promise<Outcome> {
  if (record.size !== 0 && known.has(duplicateKey(record))) return duplicateKey(record);
  let photo: PhotoRecord;
  try {
    photo = await importPhotoPath(record.path, record.name, record.size);
  } catch (err) {
    if (needsNativeDecoder(record.name)) {
      // The web view cannot decode these either: say why this photo is missing, go on with the rest.
      notify(`${record.name}: ${String(err)}`, 'error');
      return null;
    }
    console.warn('Native import failed, falling back to webview decode', record.path, err);
    try {
      const { bytes, type } = await readOriginalBytes(record.path, record.name);
      const file = fileWithPath(bytes, record.name, type || mimeForImport(record.name), record.path);
      photo = await decodeInView(file, record.name, record.size || bytes.byteLength);
    } catch (err2) {
      console.error('Failed to load picked photo', record.path, err2);
      return null;
    }
  }
  const key = duplicateKey(photo);
  if (known.has(key)) return key;
  known.add(key);
  return photo;
}

/** Imports picked or dropped paths; resolves with the pool photos they stand for (see photosOfRun). */
export function importPickedPaths(
  records: readonly PickedFile[],
  target: ImportTarget,
  publishInterval = PUBLISH_INTERVAL_MS,
): Promise<PhotoRecord[]> {
  const sorted = sortByNameNatural(records, (r) => r.name);
  const known = knownKeys(target);
  announcePhotoPaths(sorted.filter((r) => r.size === 0 || !known.has(duplicateKey(r))).map((r) => r.path));
  return runBatches(sorted, target, known, importPicked, publishInterval);
}

/** Imports file objects (images only); resolves with the pool photos they stand for (see photosOfRun). */
export function importFiles(
  files: readonly PhotoFile[],
  target: ImportTarget,
  publishInterval = PUBLISH_INTERVAL_MS,
): Promise<PhotoRecord[]> {
  const images = files.filter((f) => f.type.startsWith('image/'));
  if (images.length === 0) return Promise.resolve([]);
  const nameOf = (f: PhotoFile) => f.name ?? '';
  const sorted = sortByNameNatural(images, nameOf);
  const known = knownKeys(target);
  const fresh = sorted.filter((f) => !known.has(duplicateKey({ name: nameOf(f), size: f.size })));
  announcePhotoPaths(fresh.flatMap((f) => (f.path ? [f.path] : [])));
  return runBatches(sorted, target, known, async (file, known) => {
    const key = duplicateKey({ name: nameOf(file), size: file.size });
    if (known.has(key)) return key;
    known.add(key);
    try {
      return await importPhotoFile(file);
    } catch (err) {
      console.error('Failed to load photo', nameOf(file), err);
      return null;
    }
  }, publishInterval);
}
