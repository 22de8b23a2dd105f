// Making cover fonts ready before a cover is printed: a canvas draws with whatever face is
// loaded at that moment, so the export loads the faces first.
import type { CoverSpread, CustomFont } from '../documents/albumTypes';
import { titleFont, titleStyle } from '../output/coverPlan';
import { COVER_FONT_PRESETS, uploadedFontAlias } from './coverFontPresets';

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

/** Every character the cover's title block draws, as drawn (upper-cased when the preset says so). */
export function coverTitleText(cover: CoverSpread): string {
  const { upperCase } = titleStyle(cover, 1, 72);
  const upper = (text: unknown) => (typeof text === 'string' ? (upperCase ? text.toUpperCase() : text) : '');
  return `${upper(cover.title)}${upper(cover.eventName)}${typeof cover.date === 'string' ? cover.date : ''}`;
}

/**
 * Makes the title's faces ready to draw: the uploaded font is registered, then every face of the
 * title's family list at its weight and style whose characters the title uses is loaded (a
 * face is split into character ranges, each its own file), so no line falls back for want of
 * a file that was not loaded yet.
 */
export async function prepareCoverFont(cover: CoverSpread): Promise<void> {
  await registerUploadedFont(cover.customFont);
  const text = coverTitleText(cover);
  // A space keeps the load meaningful for an empty title: the primary face's metrics still count.
  await document.fonts.load(titleFont(titleStyle(cover, 1, 72), 64), text || ' ').catch(() => undefined);
}
