// "Locate originals…" with the native half: the user picks files, each missing photo takes
// the best of them by name, and the folders of what was found are searched for the rest.
import type { PhotoRecord } from '../albumTypes';
import { relinkByName } from './relinkByName';
import { relinkInFoldersOf } from './autoRelink';
import type { RelinkIo } from './relinkIo';

export interface LocateOutcome {
  relinked: number;
  /** The photos still missing afterwards, in pool order. */
  missing: PhotoRecord[];
}

/** Null when the user chose nothing. */
export async function locateOriginals(photos: readonly PhotoRecord[], io: RelinkIo): Promise<LocateOutcome | null> {
  const picked = await io.pickFiles();
  if (picked.length === 0) return null;
  const waiting = photos.filter((photo) => photo.needsFull);
  let relinked = await relinkByName(waiting, picked, io);
  const found = waiting.filter((photo) => !photo.needsFull);
  if (found.length > 0) relinked += await relinkInFoldersOf(found, photos, io);
  return { relinked, missing: photos.filter((photo) => photo.needsFull) };
}
