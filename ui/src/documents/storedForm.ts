// The stored form of the document, shared by the session store and project files: frames and
// the cover keep their photo ids, and bytes never travel inside it. Keys this module does not name
// pass through storing and restoring untouched.
import { ratingKey } from './photoRating';
import type {
  CoverSpread,
  Frame,
  InnerSpread,
  PhotoRecord,
  Spread,
  StoredCoverSpread,
  StoredFrame,
  StoredInnerSpread,
  StoredPhoto,
  StoredSpread,
} from './albumTypes';
import { isCoverSpread } from './albumTypes';
import { photosById, type PhotosById } from './photoTable';

/** A stored document part that cannot be read back; the stored record is left as it is. */
export class StoredFormError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'StoredFormError';
  }
}

export function storedPhoto(photo: PhotoRecord): StoredPhoto {
  return {
    id: photo.id,
    name: photo.name,
    size: photo.size,
    aspectRatio: photo.aspectRatio,
    path: photo.path ?? null,
    ...ratingKey(photo),
  };
}

const storedId = (id: string | null | undefined): string | null => id ?? null;

// The ids are written last, where stored files and records have always had them.
function storeFrame({ imageId, ...rest }: Frame): StoredFrame {
  return { ...rest, imageId: storedId(imageId) };
}

function storeCover({ frontImageId, backImageId, logoId, ...rest }: CoverSpread): StoredCoverSpread {
  return { ...rest, frontImageId: storedId(frontImageId), backImageId: storedId(backImageId), logoId: storedId(logoId) };
}

function storeInner(spread: InnerSpread): StoredInnerSpread {
  return { ...spread, left: (spread.left ?? []).map(storeFrame), right: (spread.right ?? []).map(storeFrame) };
}

export function storeSpreads(spreads: readonly Spread[]): StoredSpread[] {
  return spreads.map((spread) => (isCoverSpread(spread) ? storeCover(spread) : storeInner(spread)));
}

/** The id of a restored photo, or null when the stored id is absent, null or not among them. */
function lookUp(id: unknown, photos: PhotosById): string | null {
  if (typeof id !== 'string' && typeof id !== 'number') return null;
  return photos.get(String(id))?.id ?? null;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function restoreFrames(frames: unknown, where: string, photos: PhotosById): Frame[] {
  if (!Array.isArray(frames)) throw new StoredFormError(`The stored ${where} is not a list of frames.`);
  return frames.map((frame, index) => {
    if (!isRecord(frame)) throw new StoredFormError(`Frame ${index + 1} of the stored ${where} is not a record.`);
    const { imageId, ...rest } = frame;
    return { ...rest, imageId: lookUp(imageId, photos) } as Frame;
  });
}

function restoreCover(stored: Record<string, unknown>, photos: PhotosById): CoverSpread {
  const { frontImageId, backImageId, logoId, ...rest } = stored;
  return {
    ...rest,
    frontImageId: lookUp(frontImageId, photos),
    backImageId: lookUp(backImageId, photos),
    logoId: lookUp(logoId, photos),
  } as CoverSpread;
}

function restoreInner(stored: Record<string, unknown>, position: number, photos: PhotosById): InnerSpread {
  return {
    ...stored,
    left: restoreFrames(stored.left, `left page of spread ${position}`, photos),
    right: restoreFrames(stored.right, `right page of spread ${position}`, photos),
  } as InnerSpread;
}

/**
 * The reverse of `storeSpreads`: each photo id is looked up among the restored photos; an id
 * that is absent, null or unknown gives no photo, and the frame stays with its rectangle.
 * Throws `StoredFormError` for a structure that cannot be a spread list.
 */
export function restoreSpreads(stored: unknown, photos: PhotosById): Spread[] {
  if (stored === undefined || stored === null) return [];
  if (!Array.isArray(stored)) throw new StoredFormError('The stored spreads are not a list.');
  return stored.map((spread, index) => {
    if (!isRecord(spread)) throw new StoredFormError(`Stored spread ${index + 1} is not a record.`);
    return isCoverSpread(spread) ? restoreCover(spread, photos) : restoreInner(spread, index + 1, photos);
  });
}

export { photosById, type PhotosById };
