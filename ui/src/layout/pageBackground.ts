// A page's background colour: one undo step per confirmed colour; while a colour is being
// picked the page shows it without a step.
import type { InnerSpread, PageKey, Spread } from '../documents/albumTypes';
import { defineOperation, type OperationResult } from '../editor/operation';
import { normaliseColour } from '../styling/colour/colourText';
import { innerSpreadById, withSpread } from './spreadEdits';


export const BACKGROUND_KEYS: Record<PageKey, 'bgLeft' | 'bgRight'> = { left: 'bgLeft', right: 'bgRight' };

/** The list with the page's colour set; the same list when nothing would change. */
export function spreadsWithBackground(spreads: readonly Spread[], spreadId: string, page: PageKey, colour: string): Spread[] {
  const spread = innerSpreadById(spreads, spreadId);
  const value = normaliseColour(colour);
  if (!spread || !value || spread[BACKGROUND_KEYS[page]] === value) return spreads as Spread[];
  const next: InnerSpread = { ...spread, [BACKGROUND_KEYS[page]]: value };
  return withSpread(spreads, spreadId, next);
}

export interface BackgroundArgs {
  spreadId: string;
  page: PageKey;
  colour: string;
}

export const setPageBackground = defineOperation<BackgroundArgs>({
  name: 'setPageBackground',
  history: 'step',
  perform(document, _context, { spreadId, page, colour }): OperationResult | null {
    const spreads = spreadsWithBackground(document.spreads, spreadId, page, colour);
    return spreads === document.spreads ? null : { spreads };
  },
});
