// Reaching originals again while an album opens: each missing photo at its recorded path,
// then the rest by name in the folders where originals were found (a folder moved as a
// whole, or photos gathered into one folder).
import type { PhotoRecord } from '../albumTypes';
import { adoptRenditions, folderOf } from './adoptRenditions';
import { relinkByName } from './relinkByName';
import type { FileVersionEntry, FoundFile, RelinkIo } from './relinkIo';

/** Native reads at once while opening. */
export const RELINK_WORKERS = 6;

export type RelinkProgress = (done: number, total: number) => void;

/** Runs `work` over the items with at most `limit` at once, taking them in order. */
async function eachWithWorkers<T>(items: readonly T[], limit: number, work: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < items.length) await work(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
}

/** Tries each missing photo that has a path at that path; answers how many came back. */
async function relinkAtPaths(photos: readonly PhotoRecord[], io: RelinkIo, progress?: RelinkProgress): Promise<number> {
  const candidates = photos.filter((photo) => photo.needsFull && photo.path);
  if (candidates.length === 0) return 0;
  let done = 0;
  let relinked = 0;
  progress?.(0, candidates.length);
  await eachWithWorkers(candidates, RELINK_WORKERS, async (photo) => {
    const path = photo.path!;
    try {
      adoptRenditions(photo, await io.renditions(path), path, (id) => io.forgetDisplay(id));
      relinked += 1;
    } catch (error) {
      console.warn('Auto-relink failed for file at path', path, error);
    }
    done += 1;
    progress?.(done, candidates.length);
  });
  return relinked;
}

/**
 * Looks for the still-missing photos by name in the folders of the given found photos.
 * Answers how many were relinked.
 */
export async function relinkInFoldersOf(found: readonly PhotoRecord[], photos: readonly PhotoRecord[], io: RelinkIo): Promise<number> {
  const missing = photos.filter((photo) => photo.needsFull);
  if (missing.length === 0) return 0;
  const folders = [...new Set(found.filter((photo) => photo.path && !photo.needsFull).map((photo) => folderOf(photo.path!)))];
  // A missing photo's own path was tried already.
  const tried = new Set(missing.map((photo) => photo.path).filter(Boolean));
  const files: FoundFile[] = [];
  for (const folder of folders) {
    try {
      files.push(...(await io.listFolder(folder)).filter((file) => !tried.has(file.path)));
    } catch (error) {
      console.warn('Could not list folder for relinking', folder, error);
    }
  }
  // Found by looking, not chosen: only a photo's own file is taken.
  return files.length > 0 ? relinkByName(missing, files, io, { strict: true }) : 0;
}

/**
 * The same photos in a new list, with as many as possible relinked. The progress counts the
 * photos tried at their paths; none is reported when no photo has a path to try.
 */
export async function autoRelink(photos: readonly PhotoRecord[], io: RelinkIo, progress?: RelinkProgress): Promise<PhotoRecord[]> {
  if (!photos.some((photo) => photo.needsFull)) return [...photos];
  await relinkAtPaths(photos, io, progress);
  await relinkInFoldersOf(photos, photos, io);
  return [...photos];
}

/**
 * Photos restored from the session store with a path but without their bytes show the file
 * at that path. Those whose file is gone are marked missing (showing their saved preview), so
 * relinking looks for them instead of exporting their previews.
 */
export async function flagMovedOriginals(photos: readonly PhotoRecord[], io: Pick<RelinkIo, 'versions'>): Promise<void> {
  const onDisk = photos.filter((photo) => photo.path && !photo.file && !photo.needsFull);
  if (onDisk.length === 0) return;
  let answer: FileVersionEntry[];
  try {
    answer = await io.versions([...new Set(onDisk.map((photo) => photo.path!))]);
  } catch (error) {
    console.warn('Source image check failed', error);
    return;
  }
  const present = new Set(answer.map((entry) => entry.path));
  for (const photo of onDisk) {
    if (present.has(photo.path!)) continue;
    photo.needsFull = true;
    if (photo.thumbUrl && !photo.url?.startsWith('blob:')) {
      photo.url = photo.thumbUrl;
      photo.displayReady = false;
    }
  }
}
