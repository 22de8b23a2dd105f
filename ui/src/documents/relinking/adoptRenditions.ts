// A missing photo taking over a file that was found: its record changes in place, keeping its
// id and object, so every frame and cover reference to the pool's record sees the change.
import type { PhotoRecord } from '../albumTypes';
import { recordFromBundle } from '../../intake/photoRecords';

/** The bundle decoded already; `forget` drops the photo's old display image. */
export function adoptRenditions(photo: PhotoRecord, bundle: ArrayBuffer, path: string, forget: (id: string) => void): void {
  const fresh = recordFromBundle(bundle, photo.name, undefined, path);
  forget(photo.id);
  if (photo.url?.startsWith('blob:') && photo.url !== photo.thumbUrl) URL.revokeObjectURL(photo.url);
  Object.assign(photo, fresh, { id: photo.id, file: null, needsFull: false });
}

/** The folder part of an absolute path ("/" for a file at the root). */
export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash <= 0 ? '/' : path.slice(0, slash);
}
