// The photo whose thumbnail stands for the album on its recent-project card.
import type { PhotoRecord, Spread } from './albumTypes';
import { isCoverSpread } from './albumTypes';

/**
 * The cover's front photo, else its back photo, else the first photo shown in a frame (inner
 * spreads in order, left page then right), else the first photo of the pool, else null.
 */
export function representativePhotoId(photos: readonly PhotoRecord[], spreads: readonly Spread[]): string | null {
  const cover = spreads.find(isCoverSpread);
  const onCover = cover?.frontImageId ?? cover?.backImageId;
  if (onCover) return onCover;
  for (const spread of spreads) {
    if (isCoverSpread(spread)) continue;
    for (const frame of [...(spread.left ?? []), ...(spread.right ?? [])]) {
      if (frame.imageId) return frame.imageId;
    }
  }
  return photos[0]?.id ?? null;
}
