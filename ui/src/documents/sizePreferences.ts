// The two size preferences of the new-album form: the size family and the display unit.
import type { DisplayUnit, SizeFamily } from './albumTypes';
import { readPreference, writePreference } from '../shell/preferences';

export const FAMILY_PREFERENCE = 'alb_album_preset_family';
export const UNIT_PREFERENCE = 'alb_album_unit';

/** Regions that print albums in inches. */
const INCH_REGIONS = new Set(['US', 'CA', 'GB', 'IE']);

/** The locale's region after filling in likely subtags; "US" when it cannot be told. */
export function localeRegion(locale: string | undefined): string {
  if (!locale) return 'US';
  try {
    return new Intl.Locale(locale).maximize().region ?? 'US';
  } catch {
    return 'US';
  }
}

export function familyFromStored(stored: string | null, locale: string | undefined): SizeFamily {
  if (stored === 'inch' || stored === 'metric') return stored;
  return INCH_REGIONS.has(localeRegion(locale)) ? 'inch' : 'metric';
}

export function unitFromStored(stored: string | null, family: SizeFamily): DisplayUnit {
  if (stored === 'in' || stored === 'cm') return stored;
  return family === 'metric' ? 'cm' : 'in';
}

function userLocale(): string | undefined {
  return typeof navigator === 'undefined' ? undefined : navigator.language;
}

export function readSizePreferences(): { family: SizeFamily; unit: DisplayUnit } {
  const family = familyFromStored(readPreference(FAMILY_PREFERENCE), userLocale());
  return { family, unit: unitFromStored(readPreference(UNIT_PREFERENCE), family) };
}

export function storeFamilyPreference(family: SizeFamily): void {
  writePreference(FAMILY_PREFERENCE, family);
}

export function storeUnitPreference(unit: DisplayUnit): void {
  writePreference(UNIT_PREFERENCE, unit);
}
