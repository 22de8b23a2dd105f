// The active spread is an index into the spread list; it never points past the last spread.

/** The index limited to the list: the last spread's position when beyond it, 0 for no spreads. */
export function clampSpreadIndex(index: number, spreadCount: number): number {
  if (spreadCount <= 0) return 0;
  return index > spreadCount - 1 ? spreadCount - 1 : Math.max(0, index);
}
