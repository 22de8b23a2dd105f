// Deleting photos from the pool, and what that does to the spreads: frames keep their place
// and lose the photo; deleting everything also resets every page to one empty full frame.
import type { CoverSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { wholePageFrame } from '../documents/newRecords';

/** The records left once the given photos are deleted; for the pool and the selection alike. */
export function withoutPhotos(records: PhotoRecord[], ids: ReadonlySet<string>): PhotoRecord[] {
  const kept = records.filter((p) => !ids.has(p.id));
  return kept.length === records.length ? records : kept;
}

export function deletedMessage(count: number): string {
  return `Deleted ${count} photo${count === 1 ? '' : 's'}`;
}

export const DELETE_ALL_TITLE = 'Delete all photos';
export const DELETE_ALL_TEXT =
  'Are you sure you want to delete all photos from the pool and spreads? This will also reset layouts to a single slot.';
export const DELETE_ALL_LABEL = 'Delete all';

/**
 * Every cover loses its pictures (a back without a photo shows its colour); every other page
 * becomes one empty frame over the whole page.
 */
export function spreadsWithoutAnyPhoto(spreads: readonly Spread[]): Spread[] {
  return spreads.map((spread): Spread => {
    if (isCoverSpread(spread)) {
      const cover: CoverSpread = { ...spread, frontImageId: null, backImageId: null, logoId: null, backMode: 'color' };
      return cover;
    }
    return { ...spread, left: [wholePageFrame('left')], right: [wholePageFrame('right')] };
  });
}
