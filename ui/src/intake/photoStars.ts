// Stars on pool photos: a photo the user starred gets a page or spread to itself when the album
// is designed for them, and leads the cover. A star is the photo record's optional `rating` key.
import type { PhotoRecord } from '../documents/albumTypes';
import { isStarred } from '../documents/photoRating';
import { defineOperation } from '../editor/operation';
import { matchesLetter } from '../editor/keys';

/** The star key: S with no modifier, on the pool selection. */
export function isStarKey(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): boolean {
  return !event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey && matchesLetter(event, 's');
}

/** The photos with the named ones starred when any of them was not, else all unstarred. */
export function photosWithStarToggled(photos: readonly PhotoRecord[], ids: readonly string[]): PhotoRecord[] | null {
  const chosen = new Set(ids);
  const named = photos.filter((photo) => chosen.has(photo.id));
  if (named.length === 0) return null;
  const star = named.some((photo) => !isStarred(photo));
  return photos.map((photo) => {
    if (!chosen.has(photo.id)) return photo;
    if (star) return { ...photo, rating: 1 };
    const { rating: _gone, ...rest } = photo;
    return rest;
  });
}

/**
 * `toggleStar`: the star of one photo (its card's star) or of the pool selection (the key).
 * Stars are kept in the pool, which the undo history (spreads) does not hold: the same key or
 * click takes a star back.
 */
export const toggleStar = defineOperation<{ photoId?: string } | undefined>({
  name: 'toggleStar',
  tooltip: 'Star (S)',
  keys: isStarKey,
  history: 'none',
  enabled: (_document, context, args) => !!args?.photoId || context.selectedPhotoIds.length > 0,
  perform(document, context, args) {
    const ids = args?.photoId ? [args.photoId] : context.selectedPhotoIds;
    const photos = photosWithStarToggled(document.photos, ids);
    return photos ? { photos } : null;
  },
});
