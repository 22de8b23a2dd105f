// Putting a fixed page template onto one page of a spread: the template's frames spaced with the
// album's margins and gaps, each taking the photo of the old frame at its position.
import type { AlbumSettings, Frame, InnerSpread, PageKey } from '../documents/albumTypes';
import { newFrameId } from '../documents/identifiers';
import { defineOperation, type OperationResult } from '../editor/operation';
import { spreadWithFocalCrops } from './focalCrop';
import { spacingFromSettings } from './size';
import { applySpacing } from './spacing';
import { innerSpreadById, withSpread } from './spreadEdits';
import { templateById, type TemplateSlot } from './templates';

/** The page's frames after the template; photos beyond the template's count leave the page. */
export function pageWithTemplate(
  spread: InnerSpread,
  page: PageKey,
  slots: readonly TemplateSlot[],
  settings: Pick<AlbumSettings, 'size' | 'margin' | 'gap'>,
): InnerSpread {
  const old = spread[page] ?? [];
  const frames = applySpacing(slots, spacingFromSettings(settings)).map(
    ({ x, y, w, h }, position): Frame => ({
      id: newFrameId(page),
      x,
      y,
      w,
      h,
      imageId: old[position]?.imageId ?? null,
      crop: { x: 0, y: 0 },
      scale: 1,
    }),
  );
  return { ...spread, [page]: frames };
}

export interface ApplyTemplateArgs {
  spreadId: string;
  page: PageKey;
  templateId: string;
}

/** `applyTemplate`: one undo step on the named spread's page. */
export const applyTemplate = defineOperation<ApplyTemplateArgs>({
  name: 'applyTemplate',
  history: 'step',
  perform(document, _context, { spreadId, page, templateId }): OperationResult | null {
    const spread = innerSpreadById(document.spreads, spreadId);
    const template = templateById(templateId);
    if (!spread || !template) return null;
    const next = spreadWithFocalCrops(pageWithTemplate(spread, page, template.slots, document.settings), document.settings.size, document.photos, page);
    return { spreads: withSpread(document.spreads, spreadId, next) };
  },
});
