// Putting a reloaded photo record in the pool, where frames and the cover find it by id.
import type { PhotoRecord } from '../../documents/albumTypes';

/** The pool with the record of the same id replaced, at the same position. */
export function replaceInPool(photos: readonly PhotoRecord[], fresh: PhotoRecord): PhotoRecord[] {
  return photos.map((photo) => (photo.id === fresh.id ? fresh : photo));
}
