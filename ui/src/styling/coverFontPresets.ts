// The ten cover title typefaces. A cover's `vibe` is an index into this list.

export interface CoverFontPreset {
  name: string;
  /** CSS family list: the named family, then a generic fallback. */
  family: string;
  weight: number;
  /** Letter spacing in points. */
  spacing: number;
  upperCase: boolean;
  color: string;
}

export const COVER_FONT_PRESETS: readonly CoverFontPreset[] = [
  { name: 'Fraunces', family: "'Fraunces', serif", weight: 600, spacing: 0.5, upperCase: false, color: '#ffffff' },
  { name: 'Marcellus', family: "'Marcellus', serif", weight: 400, spacing: 2, upperCase: true, color: '#f6f1e9' },
  { name: 'Cormorant', family: "'Cormorant Garamond', serif", weight: 600, spacing: 1, upperCase: false, color: '#ffffff' },
  { name: 'Bodoni', family: "'Bodoni Moda', serif", weight: 600, spacing: 1, upperCase: false, color: '#ffffff' },
  { name: 'Italiana', family: "'Italiana', serif", weight: 400, spacing: 3, upperCase: true, color: '#f3ede3' },
  { name: 'Tenor', family: "'Tenor Sans', sans-serif", weight: 400, spacing: 3, upperCase: true, color: '#ffffff' },
  { name: 'Jost', family: "'Jost', sans-serif", weight: 300, spacing: 4, upperCase: true, color: '#ffffff' },
  { name: 'Cinzel', family: "'Cinzel', serif", weight: 600, spacing: 2, upperCase: true, color: '#f5efe6' },
  { name: 'Parisienne', family: "'Parisienne', cursive", weight: 400, spacing: 0, upperCase: false, color: '#ffffff' },
  { name: 'DM Sans', family: "'DM Sans', sans-serif", weight: 500, spacing: 1, upperCase: false, color: '#ffffff' },
];

/** The preset at `index`, or the first one for an index without an entry. */
export function coverFontPreset(index: unknown): CoverFontPreset {
  return (typeof index === 'number' && Number.isInteger(index) && COVER_FONT_PRESETS[index]) || COVER_FONT_PRESETS[0];
}

/** The title's family list: a custom family first, so the preset stands in when it is missing. */
export function coverFontFamily(preset: CoverFontPreset, customFontName: string | null | undefined): string {
  return customFontName ? `'${customFontName}', ${preset.family}` : preset.family;
}
