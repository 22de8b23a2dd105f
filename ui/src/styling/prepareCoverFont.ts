// Making cover fonts ready before a cover is printed: a canvas draws with whatever face is
// loaded at that moment, so the export loads the faces first.
import type { CustomFont } from '../documents/albumTypes';
import { COVER_FONT_PRESETS } from './coverFontPresets';

const registered = new Map<string, Promise<FontFace | null>>();

/** Makes an uploaded font usable under `name`; the first registration of a name is kept. */
export function registerFont(name: string, dataUrl: string): Promise<FontFace | null> {
  let pending = registered.get(name);
  if (!pending) {
    pending = new FontFace(name, `url(${dataUrl})`)
      .load()
      .then((face) => {
        document.fonts.add(face);
        return face;
      })
      .catch(() => null);
    registered.set(name, pending);
  }
  return pending;
}

const quoted = (family: string) => `'${family.replace(/'/g, '')}'`;

/** Loads the first family of every preset at its weight; failures are ignored. */
export async function loadPresetFonts(): Promise<void> {
  await Promise.allSettled(
    COVER_FONT_PRESETS.map((p) => document.fonts.load(`${p.weight} 64px ${p.family.split(',')[0].trim()}`)),
  );
}

/** Registers an uploaded custom font, then loads the cover's custom family at 64 pixels. */
export async function prepareCoverFont(cover: { customFont?: CustomFont | null }): Promise<void> {
  const font = cover.customFont;
  if (!font?.name) return;
  if (font.data) await registerFont(font.name, font.data);
  await document.fonts.load(`64px ${quoted(font.name)}`).catch(() => undefined);
}
