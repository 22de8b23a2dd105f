// The document's photos by id. Frames and the cover hold photo ids; every reader turns them into
// records here, so each reader sees the pool's current record (after a reload or a relink too).
import type { PhotoRecord } from './albumTypes';

export type PhotosById = ReadonlyMap<string, PhotoRecord>;

const tables = new WeakMap<readonly PhotoRecord[], Map<string, PhotoRecord>>();

/** Map from id to record; built once per photo list, which is replaced, never changed, on edits. */
export function photosById(photos: readonly PhotoRecord[]): Map<string, PhotoRecord> {
  let table = tables.get(photos);
  if (!table) {
    table = new Map(photos.map((photo) => [photo.id, photo]));
    tables.set(photos, table);
  }
  return table;
}

/** The record of a photo id, or null for no id or an id that is not in the table. */
export function photoOf(table: PhotosById, id: string | null | undefined): PhotoRecord | null {
  return id === null || id === undefined ? null : (table.get(id) ?? null);
}

/** Width ÷ height of a photo by id, for the layout engine's crop limits; undefined when unknown. */
export function aspectLookup(photos: readonly PhotoRecord[]): (photoId: string) => number | undefined {
  const table = photosById(photos);
  return (photoId) => table.get(photoId)?.aspectRatio;
}
