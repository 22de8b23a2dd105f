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

/** A family name as a CSS string; album files are outside input, so quotes are escaped. */
export function quoteFamily(name: string): string {
  return `'${name.replace(/[\\']/g, (c) => `\\${c}`).replace(/[\n\r\f]/g, ' ')}'`;
}

/** 32-bit FNV-1a of a text, from a given start. */
function fnv(text: string, start: number): string {
  let hash = start;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(36);
}

/**
 * The family an uploaded font is registered under: derived from the file's content, so a changed
 * file under the same name is a new face, and no upload can replace a preset or another upload.
 */
export function uploadedFontAlias(data: string): string {
  return `albora-upload-${data.length.toString(36)}-${fnv(data, 0x811c9dc5)}${fnv(data, 0x01000193)}`;
}

/** The CSS family of a custom font: its content alias when uploaded, its name when installed. */
export function customFontFamily(font: { name: string; data: string | null } | null | undefined): string | null {
  if (!font || typeof font.name !== 'string' || !font.name) return null;
  return typeof font.data === 'string' && font.data.startsWith('data:') ? `'${uploadedFontAlias(font.data)}'` : quoteFamily(font.name);
}

/** The title's family list: a custom family first, so the preset stands in when it is missing. */
export function coverFontFamily(preset: CoverFontPreset, customFont: { name: string; data: string | null } | null | undefined): string {
  const custom = customFontFamily(customFont);
  return custom ? `${custom}, ${preset.family}` : preset.family;
}
