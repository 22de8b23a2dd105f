// Display warm-up: a moment after the spreads or settings settle, every photo placed on an inner
// spread is asked for its screen-size image, so paging through the album finds them ready.
import { useEffect } from 'react';
import type { AlbumSettings, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { requestDisplay } from '../intake/displayLoader';
import { photoOf, photosById, type PhotosById } from '../documents/photoTable';

export const DISPLAY_WARM_UP_DELAY_MS = 400;

/** Photos shown in frames of the inner spreads, each once, in spread and frame order. */
export function photosPlacedOnPages(spreads: readonly Spread[], photos: PhotosById): PhotoRecord[] {
  const seen = new Map<string, PhotoRecord>();
  for (const spread of spreads) {
    if (isCoverSpread(spread)) continue;
    for (const frame of [...(spread.left ?? []), ...(spread.right ?? [])]) {
      const photo = photoOf(photos, frame.imageId);
      if (photo && !seen.has(photo.id)) seen.set(photo.id, photo);
    }
  }
  return [...seen.values()];
}

export function useDisplayWarmUp(settings: AlbumSettings | null, spreads: readonly Spread[], photos: readonly PhotoRecord[]): void {
  useEffect(() => {
    if (!settings) return;
    const timer = setTimeout(() => {
      for (const photo of photosPlacedOnPages(spreads, photosById(photos))) requestDisplay(photo);
    }, DISPLAY_WARM_UP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [settings, spreads, photos]);
}
