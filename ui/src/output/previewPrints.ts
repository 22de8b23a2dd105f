// How many photos of an album will print from their previews: those the album holds only as
// a preview (no original on disk) and those whose original cannot be read now. Counted before
// an export so the dialog can say so and offer to locate the originals.
import type { CoverSpread, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { photoOf, photosById } from '../documents/photoTable';
import { hasPreview } from './printPlan';

/** Ids of the photos the spreads show: frames, cover photos and logos. */
export function photosShown(spreads: readonly Spread[]): Set<string> {
  const ids = new Set<string>();
  const add = (id: string | null | undefined) => void (id && ids.add(id));
  for (const spread of spreads) {
    if (isCoverSpread(spread)) {
      const cover = spread as CoverSpread;
      add(cover.backImageId);
      add(cover.frontImageId);
      add(cover.logoId);
      continue;
    }
    const inner = spread as InnerSpread;
    for (const frame of [...(inner.left ?? []), ...(inner.right ?? [])]) add(frame.imageId);
  }
  return ids;
}

/**
 * The count of shown photos that will print from a preview. `unreadable` answers which of the
 * given paths cannot be read now (the native `originals_status`).
 */
export async function previewPrintCount(
  spreads: readonly Spread[],
  photos: readonly PhotoRecord[],
  unreadable: (paths: string[]) => Promise<string[]>,
): Promise<number> {
  const table = photosById(photos);
  const shown = [...photosShown(spreads)].map((id) => photoOf(table, id)).filter((p): p is PhotoRecord => p !== null);
  const withPath = shown.filter((p) => p.path);
  const gone = new Set(withPath.length ? await unreadable(withPath.map((p) => p.path as string)) : []);
  return shown.filter((p) => hasPreview(p) && (!p.path || gone.has(p.path))).length;
}
