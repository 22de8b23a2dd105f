// The bundled Fraunces calls itself 'Fraunces Variable'; the presets ask for 'Fraunces'. The same
// files are registered again under the family the presets (and the printed cover) name.
import latinNormal from '@fontsource-variable/fraunces/files/fraunces-latin-opsz-normal.woff2?url';
import latinItalic from '@fontsource-variable/fraunces/files/fraunces-latin-opsz-italic.woff2?url';
import latinExtNormal from '@fontsource-variable/fraunces/files/fraunces-latin-ext-opsz-normal.woff2?url';
import latinExtItalic from '@fontsource-variable/fraunces/files/fraunces-latin-ext-opsz-italic.woff2?url';
import vietnameseNormal from '@fontsource-variable/fraunces/files/fraunces-vietnamese-opsz-normal.woff2?url';
import vietnameseItalic from '@fontsource-variable/fraunces/files/fraunces-vietnamese-opsz-italic.woff2?url';

const LATIN = 'U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD';
const LATIN_EXT = 'U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF';
const VIETNAMESE = 'U+0102-0103,U+0110-0111,U+0128-0129,U+0168-0169,U+01A0-01A1,U+01AF-01B0,U+0300-0301,U+0303-0304,U+0308-0309,U+0323,U+0329,U+1EA0-1EF9,U+20AB';

const FACES: [string, string, 'normal' | 'italic'][] = [
  [latinNormal, LATIN, 'normal'],
  [latinItalic, LATIN, 'italic'],
  [latinExtNormal, LATIN_EXT, 'normal'],
  [latinExtItalic, LATIN_EXT, 'italic'],
  [vietnameseNormal, VIETNAMESE, 'normal'],
  [vietnameseItalic, VIETNAMESE, 'italic'],
];

// The sets the faces went into. Remembered rather than looked up: listing a document's faces
// has it gather the @font-face rules of all its styles, work that at start-up would come
// before the first paint.
const registeredIn = new WeakSet<FontFaceSet>();

/** Adds the faces to the document (loaded on first use, like any @font-face). Idempotent. */
export function registerFraunces(fonts: FontFaceSet = document.fonts): void {
  if (registeredIn.has(fonts)) return;
  registeredIn.add(fonts);
  for (const [url, unicodeRange, style] of FACES) {
    fonts.add(new FontFace('Fraunces', `url(${JSON.stringify(url)}) format('woff2')`, { weight: '100 900', style, unicodeRange, display: 'swap' }));
  }
}
