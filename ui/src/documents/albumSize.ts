// Album page sizes: always held in inches as "W x H" text, shown in inches or centimetres.
import type { DisplayUnit } from './albumTypes';

export const CM_PER_INCH = 2.54;

// One reading of size texts for the whole interface: the layout engine's.
import { parseSize } from '../layout/size';
export { parseSize, type PageSize } from '../layout/size';

/** Rounds to the given number of decimals; the text form then has no trailing zeros. */
export function roundTo(value: number, decimals: number): number {
  const factor = 10 ** decimals;
  return Math.round(value * factor) / factor;
}

/** A number as text without trailing zeros ("11.81", "25"). */
export function decimalText(value: number, decimals: number): string {
  return String(roundTo(value, decimals));
}

/** Only "cm" displays in centimetres; an absent or unknown unit reads as inches. */
export function displayUnit(unit: unknown): DisplayUnit {
  return unit === 'cm' ? 'cm' : 'in';
}

/** A length in inches as displayed in the unit, to two decimals. */
export function lengthText(inches: number, unit: unknown): string {
  const value = displayUnit(unit) === 'cm' ? inches * CM_PER_INCH : inches;
  return decimalText(value, 2);
}

/**
 * The size label: "10 × 10 in", or with the spread "10 × 10 in (Spread: 20 × 10 in)".
 */
export function sizeLabel(size: unknown, unit: unknown, withSpread = false): string {
  const { width, height } = parseSize(size);
  const shownUnit = displayUnit(unit);
  const page = `${lengthText(width, shownUnit)} × ${lengthText(height, shownUnit)} ${shownUnit}`;
  if (!withSpread) return page;
  return `${page} (Spread: ${lengthText(2 * width, shownUnit)} × ${lengthText(height, shownUnit)} ${shownUnit})`;
}

/** One side in the stored form: inches, six decimals at most. */
export function storedInches(value: number, unit: DisplayUnit): string {
  return decimalText(unit === 'cm' ? value / CM_PER_INCH : value, 6);
}

/** The stored size text for a width and height given in the unit. */
export function storedSizeText(width: number, height: number, unit: DisplayUnit): string {
  return `${storedInches(width, unit)}x${storedInches(height, unit)}`;
}
