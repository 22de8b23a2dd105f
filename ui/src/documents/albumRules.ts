// Rules every writer of the document keeps: the cover only first, never an empty spread list,
// and no reference to a photo that left the pool. References are matched by photo id, since a
// frame may hold an arrangement copy of the pool's record.
import type { AlbumSettings, CoverSpread, Frame, PhotoRecord, Spread } from './albumTypes';
import { isCoverSpread } from './albumTypes';
import { newCover, newSpread } from './newRecords';

/** Every photo a spread refers to: cover front, back and logo, or each frame's image. */
export function spreadPhotos(spread: Spread): PhotoRecord[] {
  if (isCoverSpread(spread)) {
    return [spread.frontImage, spread.backImage, spread.logo].filter((p): p is PhotoRecord => !!p);
  }
  return [...(spread.left ?? []), ...(spread.right ?? [])]
    .map((frame) => frame.image)
    .filter((p): p is PhotoRecord => !!p);
}

/** For each photo id, how many references the spreads hold to it. */
export function photoUsageCounts(spreads: readonly Spread[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const spread of spreads) {
    for (const photo of spreadPhotos(spread)) counts.set(photo.id, (counts.get(photo.id) ?? 0) + 1);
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

const holdsRemoved = (photo: PhotoRecord | null | undefined, removed: ReadonlySet<string>): boolean =>
  !!photo && removed.has(photo.id);

function clearFrames(frames: Frame[], removed: ReadonlySet<string>): Frame[] {
  return frames.map((frame) => (holdsRemoved(frame.image, removed) ? { ...frame, image: null, crop: { x: 0, y: 0 } } : frame));
}

function clearCover(cover: CoverSpread, removed: ReadonlySet<string>): CoverSpread {
  const next = { ...cover };
  if (holdsRemoved(cover.backImage, removed)) {
    next.backImage = null;
    next.backMode = 'color';
  }
  if (holdsRemoved(cover.frontImage, removed)) next.frontImage = null;
  if (holdsRemoved(cover.logo, removed)) next.logo = null;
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
    if (!spreadPhotos(spread).some((photo) => removed.has(photo.id))) return spread;
    if (isCoverSpread(spread)) return clearCover(spread, removed);
    return { ...spread, left: clearFrames(spread.left ?? [], removed), right: clearFrames(spread.right ?? [], removed) };
  });
}

/** A reloaded photo replaces its old record, matched by id, in frames and on the cover. */
export function withReplacedPhoto(spreads: readonly Spread[], photo: PhotoRecord): Spread[] {
  const swap = (current: PhotoRecord | null): PhotoRecord | null => (current && current.id === photo.id ? photo : current);
  return spreads.map((spread): Spread => {
    if (isCoverSpread(spread)) {
      return { ...spread, frontImage: swap(spread.frontImage), backImage: swap(spread.backImage), logo: swap(spread.logo) };
    }
    const swapFrames = (frames: Frame[]) => frames.map((frame) => (frame.image?.id === photo.id ? { ...frame, image: photo } : frame));
    return { ...spread, left: swapFrames(spread.left ?? []), right: swapFrames(spread.right ?? []) };
  });
}

/** The pool plus any photo a spread refers to that is not in it yet (in reference order). */
export function poolIncludingReferenced(photos: readonly PhotoRecord[], spreads: readonly Spread[]): PhotoRecord[] {
  const known = new Set(photos.map((photo) => photo.id));
  const added: PhotoRecord[] = [];
  for (const spread of spreads) {
    for (const photo of spreadPhotos(spread)) {
      if (!known.has(photo.id)) {
        known.add(photo.id);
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

type PlacedFrame = { x: number; w: number; image?: unknown };

/** A spread spans the gutter when a frame with a photo reaches half a percent past it. */
export function isSpanningSpread(spread: { left?: readonly PlacedFrame[]; right?: readonly PlacedFrame[] }): boolean {
  return (
    (spread.left ?? []).some((f) => f.image != null && f.x + f.w > 100.5) ||
    (spread.right ?? []).some((f) => f.image != null && f.x < -0.5)
  );
}

/** Writers replace the settings with a merged copy: old keys kept, changed keys overwritten. */
export function mergedSettings(settings: AlbumSettings, changes: Partial<AlbumSettings>): AlbumSettings {
  return { ...settings, ...changes };
}
