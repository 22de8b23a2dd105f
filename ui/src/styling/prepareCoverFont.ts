// Making cover fonts ready before a cover is printed: a canvas draws with whatever face is
// loaded at that moment, so the export loads the faces first.
import type { CustomFont } from '../documents/albumTypes';
import { COVER_FONT_PRESETS, customFontFamily, uploadedFontAlias } from './coverFontPresets';

const registered = new Map<string, Promise<FontFace | null>>();

/**
 * Makes an uploaded font usable under `name`; the first registration of a name is kept, which is
 * sound because names are content aliases. Only data addresses are loaded, nothing is fetched.
 */
export function registerFont(name: string, dataUrl: string): Promise<FontFace | null> {
  if (!/^data:/i.test(dataUrl)) return Promise.resolve(null);
  let pending = registered.get(name);
  if (!pending) {
    pending = new FontFace(name, `url(${JSON.stringify(dataUrl)})`)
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

/** Registers an uploaded font under its content alias. */
export function registerUploadedFont(font: CustomFont | null | undefined): Promise<FontFace | null> {
  if (!font?.data || !/^data:/i.test(font.data)) return Promise.resolve(null);
  return registerFont(uploadedFontAlias(font.data), font.data);
}

/** Loads the first family of every preset at its weight; failures are ignored. */
export async function loadPresetFonts(): Promise<void> {
  await Promise.allSettled(
    COVER_FONT_PRESETS.map((p) => document.fonts.load(`${p.weight} 64px ${p.family.split(',')[0].trim()}`)),
  );
}

/** Registers an uploaded custom font, then loads the cover's custom family at 64 pixels. */
export async function prepareCoverFont(cover: { customFont?: CustomFont | null }): Promise<void> {
  const family = customFontFamily(cover.customFont);
  if (!family) return;
  await registerUploadedFont(cover.customFont);
  await document.fonts.load(`64px ${family}`).catch(() => undefined);
}
