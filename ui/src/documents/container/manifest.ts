// The manifest: the whole document in its stored form plus, per photo, what its section holds.
// Keys are written in a fixed order, so files compare byte for byte across writers.
import { ratingKey } from '../photoRating';
import type { AlbumDocument, PhotoRecord, StoredSpread } from '../albumTypes';
import { storeSpreads } from '../storedForm';
import type { AlbumSettings } from '../albumTypes';
import { isImageType } from './projectFormat';

export type ManifestPhoto = {
  id: string;
  name: string;
  size: number;
  aspectRatio: number;
  path: string | null;
  fullType: string;
  fullLen: number;
  thumbLen: number;
  /** Written only when the photo has a star rating. */
  rating?: number;
};

export type Manifest = {
  app: 'Quillbook';
  version: 2;
  savedAt: number;
  lightweight: boolean;
  settings: AlbumSettings;
  spreads: StoredSpread[];
  photos: ManifestPhoto[];
};

/** What the writer knows of an original it will put in the file; a Blob serves. */
export type OriginalInfo = { size: number; type?: string };

/** The original's media type: that of the held bytes, else from the name's extension. */
export function fullTypeFor(photo: Pick<PhotoRecord, 'name' | 'file'>): string {
  // Held bytes without a usable type (a browser file of unknown kind) are typed by name, so
  // every file this writer makes passes a reader's type check.
  if (photo.file && isImageType(photo.file.type)) return photo.file.type;
  const name = photo.name ?? '';
  const dot = name.lastIndexOf('.');
  const extension = dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  if (extension === 'png') return 'image/png';
  if (extension === 'webp') return 'image/webp';
  return 'image/jpeg';
}

function manifestPhoto(photo: PhotoRecord, original: OriginalInfo | undefined): ManifestPhoto {
  return {
    id: photo.id,
    name: photo.name,
    // An unknown size is written as 0 so that every manifest photo carries the same keys.
    size: photo.size ?? 0,
    aspectRatio: photo.aspectRatio,
    path: photo.path ?? null,
    fullType: fullTypeFor(photo),
    fullLen: original?.size ?? 0,
    thumbLen: photo.thumbBlob?.size ?? 0,
    ...ratingKey(photo),
  };
}

/**
 * The manifest of a document. A light file takes no originals; a portable one takes those
 * given by photo id (others get `fullLen` 0).
 */
export function buildManifest(
  document: AlbumDocument,
  light: boolean,
  originals: ReadonlyMap<string, OriginalInfo>,
  savedAt: number,
): Manifest {
  return {
    app: 'Quillbook',
    version: 2,
    savedAt,
    lightweight: light,
    settings: document.settings,
    spreads: storeSpreads(document.spreads),
    photos: document.photos.map((photo) => manifestPhoto(photo, light ? undefined : originals.get(photo.id))),
  };
}
