// Every change to the cover goes through one operation: a patch merged into the cover spread,
// one undo step (live drags set the list live and commit it on release instead).
import type { CoverSpread, CustomFont, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { defineOperation } from '../editor/operation';

export type CoverPatch = Partial<Omit<CoverSpread, 'id' | 'isCover'>>;

/** The list with the patch merged into the cover; the same list when nothing would change. */
export function spreadsWithCover(spreads: readonly Spread[], patch: CoverPatch): Spread[] {
  const index = spreads.findIndex((spread) => isCoverSpread(spread));
  if (index < 0) return spreads as Spread[];
  const cover = spreads[index] as CoverSpread;
  const changed = (Object.keys(patch) as (keyof CoverPatch)[]).some((key) => !Object.is(cover[key], patch[key]));
  if (!changed) return spreads as Spread[];
  const next = spreads.slice();
  next[index] = { ...cover, ...patch };
  return next;
}

export const updateCover = defineOperation<CoverPatch>({
  name: 'updateCover',
  history: 'step',
  enabled: (document) => document.spreads.some((spread) => isCoverSpread(spread)),
  perform(document, _context, patch) {
    const spreads = spreadsWithCover(document.spreads, patch);
    return spreads === document.spreads ? null : { spreads };
  },
});

/** A preset typeface: its own colour, no custom font; weight and italics stay. */
export const presetPatch = (index: number): CoverPatch => ({ vibe: index, textColor: null, customFont: null });
export const installedFamilyPatch = (name: string): CoverPatch => ({ customFont: { name, data: null } });
export const uploadedFontPatch = (font: CustomFont): CoverPatch => ({ customFont: font });
