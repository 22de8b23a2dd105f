// Putting a reloaded photo record wherever the album shows the photo: the pool keeps its
// position, frames and the cover keep crop, scale, rotation and flips.
import type { AlbumSettings, CoverSpread, Frame, PhotoRecord, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { frameCrop } from '../../layout/photoFit';
import { pageHeightRef } from '../../layout/size';

export function replaceInPool(photos: readonly PhotoRecord[], fresh: PhotoRecord): PhotoRecord[] {
  return photos.map((photo) => (photo.id === fresh.id ? fresh : photo));
}

/** Aspect ratios this close need no new crop limits. */
const SAME_ASPECT = 0.002;

function frameWithPhoto(frame: Frame, fresh: PhotoRecord, pageHeight: number): Frame {
  const before = frame.image?.aspectRatio;
  const changed = !(typeof before === 'number' && Math.abs(before - fresh.aspectRatio) < SAME_ASPECT);
  // A new shape moves the crop limits: the old offset may now uncover the frame.
  const next = { ...frame, image: fresh };
  return changed ? { ...next, crop: frameCrop(next, pageHeight) } : next;
}

function coverWithPhoto(cover: CoverSpread, fresh: PhotoRecord): CoverSpread {
  const next = { ...cover };
  if (cover.frontImage?.id === fresh.id) next.frontImage = fresh;
  if (cover.backImage?.id === fresh.id) next.backImage = fresh;
  if (cover.logo?.id === fresh.id) next.logo = fresh;
  return next;
}

const showsPhoto = (spread: Spread, id: string): boolean =>
  isCoverSpread(spread)
    ? spread.frontImage?.id === id || spread.backImage?.id === id || spread.logo?.id === id
    : [...spread.left, ...spread.right].some((frame) => frame.image?.id === id);

/** The spread list with the record in every place showing the photo of its id; the same list when none does. */
export function replaceInSpreads(spreads: readonly Spread[], fresh: PhotoRecord, settings: Pick<AlbumSettings, 'size'> | null): Spread[] {
  if (!spreads.some((spread) => showsPhoto(spread, fresh.id))) return spreads as Spread[];
  const pageHeight = pageHeightRef(settings?.size);
  return spreads.map((spread) => {
    if (!showsPhoto(spread, fresh.id)) return spread;
    if (isCoverSpread(spread)) return coverWithPhoto(spread, fresh);
    const place = (frame: Frame) => (frame.image?.id === fresh.id ? frameWithPhoto(frame, fresh, pageHeight) : frame);
    return { ...spread, left: spread.left.map(place), right: spread.right.map(place) };
  });
}
