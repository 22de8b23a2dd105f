// The session store's document record and the rules for reading records back, free of the
// database itself. Records come from outside this page's control (older versions, other
// windows, damage), so reading checks their shape instead of trusting it.
import { ratingKey, readRating } from './photoRating';
import type { AlbumDocument, AlbumSettings, DisplayUnit, StoredPhoto, StoredSpread } from './albumTypes';
import { storedPhoto, storeSpreads, StoredFormError } from './storedForm';
import { representativePhotoId } from './representativePhoto';

/** Key of the record written while an album has no project key of its own. */
export const AUTOSAVE_KEY = '__autosave__';
export const PROJECT_KEY_PREFIX = 'proj_';

export type DocumentRecord = {
  settings: AlbumSettings;
  photos: StoredPhoto[];
  spreads: StoredSpread[];
  thumbId: string | null;
  savedAt: number;
};

export interface RecentEntry {
  key: string;
  name: string;
  size: string | null;
  unit: DisplayUnit | string;
  savedAt: number;
  spreadCount: number;
  photoCount: number;
  thumbUrl: string | null;
}

export function makeDocumentRecord(document: AlbumDocument, savedAt: number): DocumentRecord {
  return {
    settings: document.settings,
    photos: document.photos.map(storedPhoto),
    spreads: storeSpreads(document.spreads),
    thumbId: representativePhotoId(document.photos, document.spreads),
    savedAt,
  };
}

/** Only the autosave record and project keys are albums; other keys are left alone. */
export function isAlbumKey(key: unknown): key is string {
  return typeof key === 'string' && (key === AUTOSAVE_KEY || key.startsWith(PROJECT_KEY_PREFIX));
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The keys of a photo's byte entries: the original, its thumbnail and its display rendition. */
export function photoEntryKeys(id: string): [original: string, thumb: string, display: string] {
  return [id, `${id}.thumb`, `${id}.display`];
}

/** Ids of a record's stored photos, as texts (a record whose photos is no list names none). */
export function storedPhotoIds(record: unknown): string[] {
  if (!isRecord(record) || !Array.isArray(record.photos)) return [];
  return record.photos
    .filter((photo): photo is Record<string, unknown> => isRecord(photo) && photo.id !== undefined && photo.id !== null)
    .map((photo) => String(photo.id));
}

/** Every photo entry key that some record still names; all others are orphans. */
export function protectedPhotoKeys(records: readonly unknown[]): Set<string> {
  const keys = new Set<string>();
  for (const record of records) {
    for (const id of storedPhotoIds(record)) for (const key of photoEntryKeys(id)) keys.add(key);
  }
  return keys;
}

/** The parts of a recent entry that come from the record itself; null when it is no album. */
export function recentSummary(
  key: string,
  record: unknown,
): (Omit<RecentEntry, 'thumbUrl'> & { thumbId: string | null }) | null {
  if (!isRecord(record) || !isRecord(record.settings)) return null;
  const settings = record.settings;
  const savedAt = typeof record.savedAt === 'number' && Number.isFinite(record.savedAt) ? record.savedAt : 0;
  return {
    key,
    name: typeof settings.name === 'string' && settings.name ? settings.name : 'Untitled Album',
    size: typeof settings.size === 'string' && settings.size ? settings.size : null,
    unit: typeof settings.unit === 'string' && settings.unit ? settings.unit : 'in',
    savedAt,
    spreadCount: Array.isArray(record.spreads) ? record.spreads.length : 0,
    photoCount: Array.isArray(record.photos) ? record.photos.length : 0,
    thumbId: typeof record.thumbId === 'string' && record.thumbId ? record.thumbId : null,
  };
}

export function newestFirst<T extends { savedAt: number }>(entries: T[]): T[] {
  return [...entries].sort((a, b) => b.savedAt - a.savedAt);
}

export interface ReadRecord {
  settings: AlbumSettings;
  photos: StoredPhoto[];
  spreads: unknown;
  savedAt: number;
}

/**
 * Checks a stored record before it is opened. Settings must be a record (an album cannot be
 * shown without them); photo entries without an id cannot reach their bytes and are skipped.
 */
export function readDocumentRecord(record: unknown): ReadRecord {
  if (!isRecord(record)) throw new StoredFormError('The stored album is not a record.');
  if (!isRecord(record.settings)) throw new StoredFormError('The stored album has no settings.');
  const settings = { ...record.settings } as AlbumSettings;
  if (typeof settings.name !== 'string' || !settings.name.trim()) settings.name = 'Untitled Album';
  const photos = (Array.isArray(record.photos) ? record.photos : [])
    .filter((photo): photo is Record<string, unknown> => isRecord(photo) && (typeof photo.id === 'string' || typeof photo.id === 'number'))
    .map(
      (photo): StoredPhoto => ({
        id: String(photo.id),
        name: typeof photo.name === 'string' ? photo.name : '',
        size: typeof photo.size === 'number' ? photo.size : undefined,
        aspectRatio: typeof photo.aspectRatio === 'number' && photo.aspectRatio > 0 ? photo.aspectRatio : 1,
        path: typeof photo.path === 'string' && photo.path ? photo.path : null,
        ...ratingKey({ rating: readRating(photo.rating) }),
      }),
    );
  const savedAt = typeof record.savedAt === 'number' ? record.savedAt : 0;
  return { settings, photos, spreads: record.spreads, savedAt };
}
