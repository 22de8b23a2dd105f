// A photo's star rating: an optional key of the photo record, absent when the photo has none,
// so that records without stars keep the keys they always had and older readers skip it.
export const MAX_RATING = 5;

/** A stored rating as the reader accepts it: a whole number from 1 to 5, else none. */
export function readRating(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= MAX_RATING ? value : undefined;
}

/** The key to spread into a stored photo: `{ rating }` when there is one, else nothing. */
export function ratingKey(photo: { rating?: number }): { rating?: number } {
  const rating = readRating(photo.rating);
  return rating === undefined ? {} : { rating };
}

export const isStarred = (photo: { rating?: number }): boolean => readRating(photo.rating) !== undefined;
