// The active spread is remembered by id, so an edit that inserts or removes spreads before it
// keeps the user on the same spread. Its position is derived; when the spread is gone the
// position it had is kept, limited to the list.
import type { Spread } from '../documents/albumTypes';
import { clampSpreadIndex } from '../shell/activeSpread';

export interface ActivePointer {
  /** The active spread's id, or null before any spread was chosen. */
  id: string | null;
  /** Its position when last seen; used when the id is no longer in the list. */
  index: number;
}

export const NO_ACTIVE_SPREAD: ActivePointer = { id: null, index: 0 };

export function activeIndexIn(spreads: readonly Spread[], pointer: ActivePointer): number {
  if (pointer.id !== null) {
    const found = spreads.findIndex((spread) => spread.id === pointer.id);
    if (found >= 0) return found;
  }
  return clampSpreadIndex(pointer.index, spreads.length);
}

/** The spread at a position (clamped into the list), as a pointer. */
export function pointerAt(spreads: readonly Spread[], index: number): ActivePointer {
  const clamped = clampSpreadIndex(index, spreads.length);
  return { id: spreads[clamped]?.id ?? null, index: clamped };
}

/** The neighbour one step to the left (-1) or right (+1), never beyond either end. */
export function neighbourPointer(spreads: readonly Spread[], pointer: ActivePointer, step: -1 | 1): ActivePointer {
  return pointerAt(spreads, activeIndexIn(spreads, pointer) + step);
}
