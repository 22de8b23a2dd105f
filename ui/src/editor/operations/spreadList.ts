// Small list rules shared by the spread operations.
import type { Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';

/** The first place a spread may stand: after the cover when one leads. */
export function firstMovablePlace(spreads: readonly Spread[]): number {
  return isCoverSpread(spreads[0]) ? 1 : 0;
}

/** The list with the item at `from` taken out and inserted at `to`. */
export function movedItem<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item);
  return next;
}

/** Position of the spread an operation addresses: its id, else the active one. */
export function addressedIndex(spreads: readonly Spread[], spreadId: string | null | undefined): number {
  if (!spreadId) return -1;
  return spreads.findIndex((spread) => spread.id === spreadId);
}
