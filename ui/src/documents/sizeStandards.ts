// Album size standards: preset page sizes per family and format, in the family's own unit.
import type { DisplayUnit, SizeFamily } from './albumTypes';
import { sizeLabel, storedSizeText } from './albumSize';

export type AlbumFormat = 'square' | 'landscape' | 'portrait';

export interface FormatCard {
  id: AlbumFormat;
  label: string;
  /** Size of the small book drawing, in pixels. */
  drawing: { width: number; height: number };
}

export const FORMATS: readonly FormatCard[] = [
  { id: 'square', label: 'Square', drawing: { width: 46, height: 46 } },
  { id: 'landscape', label: 'Landscape', drawing: { width: 58, height: 42 } },
  { id: 'portrait', label: 'Portrait', drawing: { width: 40, height: 52 } },
];

export const FAMILY_LABELS: Record<SizeFamily, string> = { inch: 'US & Canada', metric: 'Europe' };

/** The unit a family's presets are written in. */
export const FAMILY_UNIT: Record<SizeFamily, DisplayUnit> = { inch: 'in', metric: 'cm' };

export const SIZE_PRESETS: Record<SizeFamily, Record<AlbumFormat, readonly string[]>> = {
  inch: {
    square: ['6x6', '8x8', '10x10', '12x12'],
    landscape: ['8x6', '10x8', '12x8', '14x11', '18x12'],
    portrait: ['6x8', '8x10', '9x12', '11x14', '12x18'],
  },
  metric: {
    square: ['15x15', '20x20', '25x25', '30x30'],
    landscape: ['20x15', '30x20', '35x25', '40x30', '45x30'],
    portrait: ['15x20', '20x30', '25x35', '30x40', '30x45', '40x50'],
  },
};

const DEFAULT_PRESET: Record<SizeFamily, Record<AlbumFormat, string>> = {
  inch: { square: '10x10', landscape: '12x8', portrait: '9x12' },
  metric: { square: '25x25', landscape: '30x20', portrait: '20x30' },
};

/** The value of the size list's last option. */
export const CUSTOM_SIZE = 'custom';

/** A preset's stored value: its size in inches (metric sides ÷ 2.54, six decimals at most). */
export function presetStoredSize(preset: string, family: SizeFamily): string {
  const [width, height] = preset.split('x').map(Number);
  return storedSizeText(width, height, FAMILY_UNIT[family]);
}

/** The family's default size for a format, as a stored value. */
export function defaultSizeFor(family: SizeFamily, format: AlbumFormat): string {
  return presetStoredSize(DEFAULT_PRESET[family][format], family);
}

export interface SizeOption {
  value: string;
  label: string;
}

/** The size list: each preset with its spread label in the display unit. */
export function presetOptions(family: SizeFamily, format: AlbumFormat, unit: DisplayUnit): SizeOption[] {
  return SIZE_PRESETS[family][format].map((preset) => {
    const value = presetStoredSize(preset, family);
    return { value, label: sizeLabel(value, unit, true) };
  });
}
