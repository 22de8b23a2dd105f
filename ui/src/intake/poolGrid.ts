// Where every card of the pool sits: photo i in column i mod C, each column stacking its cards
// 10 pixels apart at heights that follow the photos' proportions. Knowing every position without
// the page lets the pool build only the cards near the visible part of the list, so a pool of
// thousands of photos costs no more to draw (or to add a batch to) than one of twenty.

export const POOL_GAP = 10;

export interface PlacedCard {
  /** Index of the photo in pool order. */
  index: number;
  top: number;
  height: number;
}

export interface PoolGrid {
  columnWidth: number;
  columns: PlacedCard[][];
  /** Height of each column, its last card included. */
  heights: number[];
}

/** Usable aspect ratio: 1 for a missing, zero, negative or infinite one. */
export function cardRatio(ratio: number | null | undefined): number {
  return ratio && Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}

/** Positions of cards with these aspect ratios in `columnCount` columns across `width` pixels. */
export function poolGrid(ratios: readonly (number | null | undefined)[], columnCount: number, width: number, gap = POOL_GAP): PoolGrid {
  const count = Math.max(1, columnCount);
  const columnWidth = Math.max(0, (width - gap * (count - 1)) / count);
  const columns: PlacedCard[][] = Array.from({ length: count }, () => []);
  const heights = new Array<number>(count).fill(0);
  ratios.forEach((ratio, index) => {
    const c = index % count;
    const top = columns[c].length === 0 ? 0 : heights[c] + gap;
    const height = columnWidth / cardRatio(ratio);
    columns[c].push({ index, top, height });
    heights[c] = top + height;
  });
  return { columnWidth, columns, heights };
}

/** The cards of one column that reach into the band from `from` to `to` pixels (tops ascending). */
export function cardsInBand(column: readonly PlacedCard[], from: number, to: number): PlacedCard[] {
  // First card whose bottom reaches the band.
  let low = 0;
  let high = column.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (column[mid].top + column[mid].height < from) low = mid + 1;
    else high = mid;
  }
  let end = low;
  while (end < column.length && column[end].top <= to) end++;
  return column.slice(low, end);
}
