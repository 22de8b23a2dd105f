// Small helpers the layout operations share: finding a spread by id and replacing it in the
// list, so every other spread keeps its record (the history shares them between steps).
import type { InnerSpread, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';

/** The inner spread with the id, or null when it is gone or is the cover. */
export function innerSpreadById(spreads: readonly Spread[], id: string | null): InnerSpread | null {
  if (id === null) return null;
  const spread = spreads.find((candidate) => candidate.id === id);
  return spread && !isCoverSpread(spread) ? spread : null;
}

/** The list with one spread replaced; the very same list when the id is not in it. */
export function withSpread(spreads: readonly Spread[], id: string, next: Spread): Spread[] {
  const index = spreads.findIndex((spread) => spread.id === id);
  if (index < 0) return spreads as Spread[];
  const copy = spreads.slice();
  copy[index] = next;
  return copy;
}
