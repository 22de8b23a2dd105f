import { finiteOr } from './numbers';
import type { LayoutSettings, SpacingRecord } from './types';

export interface PageSize {
  width: number;
  height: number;
}

/** Reference pixels across one page; a spread is twice this. */
export const PAGE_WIDTH_REF = 400;

const FALLBACK_SIZE: PageSize = { width: 10, height: 10 };

/**
 * Reads an album size text such as "10x10" or "9.84252x9.84252" (inches).
 * Anything that does not give two numbers above 0 counts as 10 × 10.
 */
export function parseSize(size: unknown): PageSize {
  if (typeof size !== 'string') return { ...FALLBACK_SIZE };
  const sides = size.split('x');
  if (sides.length < 2) return { ...FALLBACK_SIZE };
  const width = parseFloat(sides[0]);
  const height = parseFloat(sides[1]);
  if (!(width > 0) || !(height > 0) || !Number.isFinite(width) || !Number.isFinite(height)) {
    return { ...FALLBACK_SIZE };
  }
  return { width, height };
}

/** Page height in reference pixels: 400 × H ÷ W. */
export function pageHeightRef(size: unknown): number {
  const { width, height } = parseSize(size);
  return (PAGE_WIDTH_REF * height) / width;
}

/** Margins and half gaps of the album settings, in percent of the page. */
export function spacingFromSettings(settings: LayoutSettings): Required<SpacingRecord> {
  const { width, height } = parseSize(settings.size);
  const heightRef = (PAGE_WIDTH_REF * height) / width;
  const margin = finiteOr(settings.margin, 0);
  const gap = finiteOr(settings.gap, 0);
  return {
    mX: (margin / PAGE_WIDTH_REF) * 100,
    mY: (margin / heightRef) * 100,
    gX: (gap / 2 / PAGE_WIDTH_REF) * 100,
    gY: (gap / 2 / heightRef) * 100,
    pageRatio: width / height,
  };
}

/** A spacing value, with missing or non-numeric values read as 0. */
export const spacingValue = (spacing: SpacingRecord | undefined, key: keyof SpacingRecord): number =>
  finiteOr(spacing?.[key], 0);
