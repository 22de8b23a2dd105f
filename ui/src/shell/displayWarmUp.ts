// Display warm-up: a moment after the spreads or settings settle, every photo placed on an inner
// spread is asked for its screen-size image, so paging through the album finds them ready.
import { useEffect } from 'react';
import type { AlbumSettings, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { requestDisplay } from '../intake/displayLoader';

export const DISPLAY_WARM_UP_DELAY_MS = 400;

/** Photos shown in frames of the inner spreads, each once, in spread and frame order. */
export function photosPlacedOnPages(spreads: readonly Spread[]): PhotoRecord[] {
  const seen = new Map<string, PhotoRecord>();
  for (const spread of spreads) {
    if (isCoverSpread(spread)) continue;
    for (const frame of [...(spread.left ?? []), ...(spread.right ?? [])]) {
      if (frame.image && !seen.has(frame.image.id)) seen.set(frame.image.id, frame.image);
    }
  }
  return [...seen.values()];
}

export function useDisplayWarmUp(settings: AlbumSettings | null, spreads: readonly Spread[]): void {
  useEffect(() => {
    if (!settings) return;
    const timer = setTimeout(() => {
      for (const photo of photosPlacedOnPages(spreads)) requestDisplay(photo);
    }, DISPLAY_WARM_UP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [settings, spreads]);
}
