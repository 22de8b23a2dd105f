// The spread strip's numbers and texts: stored height and size level, thumbnail sizes, labels,
// which moves are possible, and where a reorder drop lands.
import type { Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { parseSize } from '../../documents/albumSize';
import { coverGeometry } from '../../layout';
import { firstMovablePlace } from '../operations/spreadList';

export const CAROUSEL_HEIGHT_KEY = 'carouselHeight';
export const SCALE_LEVEL_KEY = 'spreadScaleLevel';
export const MIN_CAROUSEL_HEIGHT = 90;
export const MAX_CAROUSEL_HEIGHT = 300;
export const DEFAULT_CAROUSEL_HEIGHT = 120;
export const MIN_SCALE_LEVEL = 1;
export const MAX_SCALE_LEVEL = 4;
export const DEFAULT_SCALE_LEVEL = 2;
export const REORDER_TYPE = 'application/x-spread-reorder';

const LEVEL_FACTORS = [0.75, 1, 1.25, 1.5];

function storedNumber(text: string | null, min: number, max: number, fallback: number, integer: boolean): number {
  if (text === null || text.trim() === '') return fallback;
  const value = Number(text);
  if (!Number.isFinite(value) || value < min || value > max) return fallback;
  if (integer && !Number.isInteger(value)) return fallback;
  return value;
}

/** Stored strip height; missing or outside 90 … 300 gives 120. */
export function storedCarouselHeight(text: string | null): number {
  return Math.round(storedNumber(text, MIN_CAROUSEL_HEIGHT, MAX_CAROUSEL_HEIGHT, DEFAULT_CAROUSEL_HEIGHT, false));
}

/** Stored size level; missing or outside 1 … 4 gives 2. */
export function storedScaleLevel(text: string | null): number {
  return storedNumber(text, MIN_SCALE_LEVEL, MAX_SCALE_LEVEL, DEFAULT_SCALE_LEVEL, true);
}

/** Dragging the grip up by `rise` pixels from the height at the press. */
export function resizedHeight(heightAtPress: number, rise: number): number {
  return Math.min(MAX_CAROUSEL_HEIGHT, Math.max(MIN_CAROUSEL_HEIGHT, Math.round(heightAtPress + rise)));
}

/** Thumbnail height for a strip height and size level. */
export function thumbnailHeight(carouselHeight: number, level: number): number {
  const factor = LEVEL_FACTORS[level - 1] ?? LEVEL_FACTORS[DEFAULT_SCALE_LEVEL - 1];
  return Math.max(30, Math.min(carouselHeight - 44, Math.round((carouselHeight - 54) * factor)));
}

/** A spread thumbnail is as wide as the two pages' proportion asks. */
export function spreadThumbnailWidth(height: number, size: string): number {
  const { width, height: pageHeight } = parseSize(size);
  return Math.round((height * 2 * width) / pageHeight);
}

/** The cover thumbnail follows the whole cover sheet's proportion. */
export function coverThumbnailWidth(height: number, size: string, spineWidth?: number): number {
  const sheet = coverGeometry(size, spineWidth);
  return Math.round((height * sheet.W) / sheet.H);
}

export function pageCountText(count: number): string {
  return `${count} ${count === 1 ? 'page' : 'pages'}`;
}

/** "Cover", or "Spread " and its number counted without the cover. */
export function spreadLabel(spreads: readonly Spread[], index: number): string {
  if (isCoverSpread(spreads[index])) return 'Cover';
  return `Spread ${isCoverSpread(spreads[0]) ? index : index + 1}`;
}

export function canMoveLeft(spreads: readonly Spread[], index: number): boolean {
  return index > firstMovablePlace(spreads);
}

export function canMoveRight(spreads: readonly Spread[], index: number): boolean {
  return index < spreads.length - 1;
}

/** Where a drop on the item at `index` puts the dragged spread: after the cover, never before. */
export function dropPlace(spreads: readonly Spread[], index: number): number {
  return index === 0 && isCoverSpread(spreads[0]) ? 1 : index;
}

/** Space between strip items; the same as `.strip-items` sets in strip.css. */
export const ITEM_GAP = 10;

/** Where each item starts along the strip, from the items' widths. */
export function itemStarts(widths: readonly number[]): number[] {
  const starts: number[] = [];
  let x = 0;
  for (const width of widths) {
    starts.push(x);
    x += width + ITEM_GAP;
  }
  return starts;
}

/** The items, from `first` up to before `end`, that reach into the stretch from `left` to `right`. */
export function itemsWithin(starts: readonly number[], widths: readonly number[], left: number, right: number): { first: number; end: number } {
  let first = 0;
  while (first < starts.length && starts[first] + widths[first] < left) first += 1;
  let end = first;
  while (end < starts.length && starts[end] <= right) end += 1;
  return { first, end };
}
