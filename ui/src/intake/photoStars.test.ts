import { describe, expect, it } from 'vitest';
import { album, context, keyEvent, photo } from '../editor/testAlbum';
import { isStarKey, toggleStar } from './photoStars';

describe('stars on pool photos', () => {
  it.each([
    ['S', {}, true],
    ['s', {}, true],
    ['s', { ctrlKey: true }, false],
    ['s', { shiftKey: true }, false],
    ['s', { altKey: true }, false],
    ['d', {}, false],
  ] as const)('the key %s %j toggles a star: %s', (key, facts, expected) => {
    expect(isStarKey(keyEvent(key, { code: `Key${key.toUpperCase()}`, ...facts }))).toBe(expected);
  });

  const ratings = (photos: { id: string; rating?: number }[]) => photos.map((p) => p.rating ?? 0);

  it('stars a mixed selection whole, unstars an all-starred one, and leaves other photos alone', () => {
    const doc = album([], [photo('a', { rating: 1 }), photo('b'), photo('c')]);
    const starred = toggleStar.perform(doc, context(null, ['a', 'b']), undefined)!.photos!;
    expect(ratings(starred)).toEqual([1, 1, 0]);
    const unstarred = toggleStar.perform({ ...doc, photos: starred }, context(null, ['a', 'b']), undefined)!.photos!;
    expect(ratings(unstarred)).toEqual([0, 0, 0]);
    expect(unstarred[0]).not.toHaveProperty('rating');
    // A card's star names its own photo, whatever is selected.
    expect(ratings(toggleStar.perform(doc, context(null, ['b']), { photoId: 'c' })!.photos!)).toEqual([1, 0, 1]);
    expect(toggleStar.enabled!(doc, context(null, []), undefined)).toBe(false);
    expect(toggleStar.perform(doc, context(null, ['gone']), undefined)).toBeNull();
  });
});
