// Rules every writer of the document keeps: the cover only first, never an empty spread list,
// and no reference to a photo that left the pool. Frames and the cover refer to photos by id.
import type { AlbumSettings, CoverSpread, Frame, PhotoRecord, Spread } from './albumTypes';
import { isCoverSpread } from './albumTypes';
import { newCover, newSpread } from './newRecords';
import type { PhotosById } from './photoTable';

/** Every photo id a spread refers to: cover back, front and logo, or each frame's photo. */
export function spreadPhotoIds(spread: Spread): string[] {
  if (isCoverSpread(spread)) {
    return [spread.frontImageId, spread.backImageId, spread.logoId].filter((id): id is string => !!id);
  }
  return [...(spread.left ?? []), ...(spread.right ?? [])]
    .map((frame) => frame.imageId)
    .filter((id): id is string => !!id);
}

/** The records of the photos a spread refers to, in reference order; unknown ids are left out. */
export function spreadPhotos(spread: Spread, photos: PhotosById): PhotoRecord[] {
  return spreadPhotoIds(spread).flatMap((id) => {
    const photo = photos.get(id);
    return photo ? [photo] : [];
  });
}

/** For each photo id, how many references the spreads hold to it. */
export function photoUsageCounts(spreads: readonly Spread[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const spread of spreads) {
    for (const id of spreadPhotoIds(spread)) counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

/** Opening or loading never leaves an album without a spread. */
export function withAtLeastOneSpread(
  spreads: readonly Spread[],
  settings: Pick<AlbumSettings, 'size' | 'margin' | 'spreadBg'>,
): Spread[] {
  return spreads.length > 0 ? [...spreads] : [newSpread(settings)];
}

/** Adds a cover at index 0; a list already headed by a cover is returned unchanged. */
export function withCover(spreads: readonly Spread[], settings: Pick<AlbumSettings, 'size' | 'name'>): Spread[] {
  if (isCoverSpread(spreads[0])) return spreads as Spread[];
  return [newCover(settings), ...spreads];
}

/** Whether the spread at this index may be deleted (the last spread never is). */
export function canDeleteSpread(spreads: readonly Spread[], index: number): boolean {
  return spreads.length > 1 && index >= 0 && index < spreads.length;
}

const holdsRemoved = (id: string | null | undefined, removed: ReadonlySet<string>): boolean => !!id && removed.has(id);

function clearFrames(frames: Frame[], removed: ReadonlySet<string>): Frame[] {
  return frames.map((frame) => (holdsRemoved(frame.imageId, removed) ? { ...frame, imageId: null, crop: { x: 0, y: 0 } } : frame));
}

function clearCover(cover: CoverSpread, removed: ReadonlySet<string>): CoverSpread {
  const next = { ...cover };
  if (holdsRemoved(cover.backImageId, removed)) {
    next.backImageId = null;
    next.backMode = 'color';
  }
  if (holdsRemoved(cover.frontImageId, removed)) next.frontImageId = null;
  if (holdsRemoved(cover.logoId, removed)) next.logoId = null;
  return next;
}

/**
 * Removing photos from the pool clears every reference to them: frames become empty with their
 * crop reset; a removed back photo turns the back to its plain colour. Spreads without such a
 * reference are kept as they are, so views of the untouched spreads need not redraw.
 */
export function withoutPhotoReferences(spreads: readonly Spread[], photoIds: Iterable<string>): Spread[] {
  const removed = new Set(photoIds);
  return spreads.map((spread): Spread => {
    if (!spreadPhotoIds(spread).some((id) => removed.has(id))) return spread;
    if (isCoverSpread(spread)) return clearCover(spread, removed);
    return { ...spread, left: clearFrames(spread.left ?? [], removed), right: clearFrames(spread.right ?? [], removed) };
  });
}

/**
 * The pool plus any photo a spread refers to that is not in it yet (in reference order), taken
 * from `retired`, the records that left the pool while their references could still come back.
 */
export function poolIncludingReferenced(photos: readonly PhotoRecord[], spreads: readonly Spread[], retired: PhotosById): PhotoRecord[] {
  const known = new Set(photos.map((photo) => photo.id));
  const added: PhotoRecord[] = [];
  for (const spread of spreads) {
    for (const id of spreadPhotoIds(spread)) {
      const photo = retired.get(id);
      if (!known.has(id) && photo) {
        known.add(id);
        added.push(photo);
      }
    }
  }
  return added.length ? [...photos, ...added] : (photos as PhotoRecord[]);
}

/** Two records denote the same photo when their ids match, or both name and size do (absent size reads as 0). */
export function isSamePhoto(a: PhotoRecord, b: PhotoRecord): boolean {
  return a.id === b.id || (a.name === b.name && (a.size ?? 0) === (b.size ?? 0));
}

type PlacedFrame = { x: number; w: number; imageId?: string | null };

/** A spread spans the gutter when a frame with a photo reaches half a percent past it. */
export function isSpanningSpread(spread: { left?: readonly PlacedFrame[]; right?: readonly PlacedFrame[] }): boolean {
  return (
    (spread.left ?? []).some((f) => f.imageId != null && f.x + f.w > 100.5) ||
    (spread.right ?? []).some((f) => f.imageId != null && f.x < -0.5)
  );
}

/** Writers replace the settings with a merged copy: old keys kept, changed keys overwritten. */
export function mergedSettings(settings: AlbumSettings, changes: Partial<AlbumSettings>): AlbumSettings {
  return { ...settings, ...changes };
}
