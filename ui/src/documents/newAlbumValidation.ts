// Checking the new-album form and turning it into a settings record.
import type { AlbumSettings, DisplayUnit, SizeFamily } from './albumTypes';
import { decimalText, storedSizeText, CM_PER_INCH } from './albumSize';
import { CUSTOM_SIZE } from './sizeStandards';

export const MARGIN_RANGE = { min: 0, max: 25 } as const;
export const GAP_RANGE = { min: 0, max: 10 } as const;

export interface NewAlbumForm {
  name: string;
  /** A preset's stored value, or CUSTOM_SIZE. */
  size: string;
  customWidth: string;
  customHeight: string;
  unit: DisplayUnit;
  family: SizeFamily;
  margin: string;
  gap: string;
}

export interface NewAlbumErrors {
  name?: string;
  size?: string;
  margin?: string;
  gap?: string;
}

export type NewAlbumResult = { ok: true; settings: AlbumSettings } | { ok: false; errors: NewAlbumErrors };

/** A typed number, or NaN for an empty or non-numeric text. */
function typedNumber(text: string): number {
  return text.trim() === '' ? Number.NaN : Number(text);
}

function inRange(value: number, range: { min: number; max: number }): boolean {
  return Number.isFinite(value) && value >= range.min && value <= range.max;
}

export function duplicateNameError(name: string): string {
  return `An album named “${name}” already exists — choose a different name.`;
}

/**
 * Validates in the order the user reads the errors: the name first (empty, then taken by a
 * recent album, compared trimmed and ignoring case), then a custom size, then the spacing.
 */
export function validateNewAlbum(form: NewAlbumForm, recentNames: readonly string[]): NewAlbumResult {
  const name = form.name.trim();
  if (!name) return { ok: false, errors: { name: 'Please enter a name for your album.' } };
  const lowerName = name.toLowerCase();
  if (recentNames.some((recent) => recent.trim().toLowerCase() === lowerName)) {
    return { ok: false, errors: { name: duplicateNameError(name) } };
  }
  let size = form.size;
  if (form.size === CUSTOM_SIZE) {
    const width = typedNumber(form.customWidth);
    const height = typedNumber(form.customHeight);
    if (!(width > 0 && height > 0 && Number.isFinite(width) && Number.isFinite(height))) {
      return { ok: false, errors: { size: 'Enter a valid width and height.' } };
    }
    size = storedSizeText(width, height, form.unit);
  }
  // Margins and gaps outside their ranges would lay frames out past the page; say so instead.
  const margin = typedNumber(form.margin);
  const gap = typedNumber(form.gap);
  const spacingErrors: NewAlbumErrors = {};
  if (!inRange(margin, MARGIN_RANGE)) spacingErrors.margin = `Enter a margin from ${MARGIN_RANGE.min} to ${MARGIN_RANGE.max}.`;
  if (!inRange(gap, GAP_RANGE)) spacingErrors.gap = `Enter a gap from ${GAP_RANGE.min} to ${GAP_RANGE.max}.`;
  if (spacingErrors.margin || spacingErrors.gap) return { ok: false, errors: spacingErrors };
  return {
    ok: true,
    settings: { name, size, unit: form.unit, presetFamily: form.family, margin, gap },
  };
}

/**
 * A typed custom value moved to the other unit, two decimals at most. Text that is not a number
 * is kept as typed so the user can still correct it.
 */
export function convertTypedLength(text: string, from: DisplayUnit, to: DisplayUnit): string {
  const value = typedNumber(text);
  if (from === to || !Number.isFinite(value)) return text;
  return decimalText(to === 'cm' ? value * CM_PER_INCH : value / CM_PER_INCH, 2);
}
