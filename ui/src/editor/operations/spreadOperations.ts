// Operations on the spread list: adding, duplicating, moving, reordering, deleting spreads and
// adding the cover. Each is one undo step; the spread they act on is named by id.
import type { Frame, InnerSpread, PageKey } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { newCover, newSpread, DEFAULT_PAGE_COLOR } from '../../documents/newRecords';
import { newFrameId, newSpreadId } from '../../documents/identifiers';
import { defineOperation } from '../operation';
import { isPrimaryLetter } from '../keys';
import { addressedIndex, firstMovablePlace, movedItem } from './spreadList';

/** Names a spread; without one the active spread is meant. */
export interface SpreadAddress {
  spreadId?: string;
}

export const addSpread = defineOperation({
  name: 'addSpread',
  label: 'Add Spread',
  creates: true,
  history: 'step',
  perform(document) {
    const spread = newSpread(document.settings);
    return { spreads: [...document.spreads, spread], activeSpreadId: spread.id };
  },
});

function copiedFrames(frames: readonly Frame[] | undefined, page: PageKey): Frame[] {
  return (frames ?? []).map((frame) => ({ ...frame, id: newFrameId(page), crop: { ...frame.crop } }));
}

/** A copy showing the same photos; its frames and crops are its own. */
export function duplicatedSpread(source: InnerSpread): InnerSpread {
  return {
    ...source,
    id: newSpreadId(),
    bgLeft: source.bgLeft || DEFAULT_PAGE_COLOR,
    bgRight: source.bgRight || DEFAULT_PAGE_COLOR,
    left: copiedFrames(source.left, 'left'),
    right: copiedFrames(source.right, 'right'),
  };
}

export const duplicateSpread = defineOperation<SpreadAddress | undefined>({
  name: 'duplicateSpread',
  tooltip: 'Duplicate spread',
  keys: (event) => isPrimaryLetter(event, 'd'),
  creates: true,
  history: 'step',
  enabled: (document, context, args) => {
    const spread = document.spreads[addressedIndex(document.spreads, args?.spreadId ?? context.activeSpreadId)];
    return !!spread && !isCoverSpread(spread);
  },
  perform(document, context, args) {
    const index = addressedIndex(document.spreads, args?.spreadId ?? context.activeSpreadId);
    const source = document.spreads[index];
    if (!source || isCoverSpread(source)) return null;
    const copy = duplicatedSpread(source);
    const spreads = [...document.spreads];
    spreads.splice(index + 1, 0, copy);
    return { spreads, activeSpreadId: copy.id, message: { text: 'Spread duplicated', type: 'success' } };
  },
});

export const moveSpread = defineOperation<{ spreadId: string; direction: -1 | 1 }>({
  name: 'moveSpread',
  history: 'step',
  perform(document, _context, { spreadId, direction }) {
    const { spreads } = document;
    const from = addressedIndex(spreads, spreadId);
    if (from < 0 || isCoverSpread(spreads[from])) return null;
    const to = from + direction;
    if (to < firstMovablePlace(spreads) || to >= spreads.length) return null;
    return { spreads: movedItem(spreads, from, to), activeSpreadId: spreadId };
  },
});

/** To a place in the list; never before the cover. */
export const reorderSpread = defineOperation<{ spreadId: string; to: number }>({
  name: 'reorderSpread',
  history: 'step',
  perform(document, _context, { spreadId, to }) {
    const { spreads } = document;
    const from = addressedIndex(spreads, spreadId);
    if (from < 0 || isCoverSpread(spreads[from])) return null;
    const place = Math.min(spreads.length - 1, Math.max(firstMovablePlace(spreads), to));
    if (place === from) return null;
    return { spreads: movedItem(spreads, from, place), activeSpreadId: spreadId };
  },
});

/** Removes a spread or the cover without asking; the last spread stays. */
export const deleteSpread = defineOperation<{ spreadId: string }>({
  name: 'deleteSpread',
  history: 'step',
  enabled: (document) => document.spreads.length > 1,
  perform(document, _context, { spreadId }) {
    const { spreads } = document;
    const index = addressedIndex(spreads, spreadId);
    if (spreads.length <= 1 || index < 0) return null;
    const next = spreads.filter((_, at) => at !== index);
    return { spreads: next, activeSpreadId: next[Math.max(0, index - 1)].id };
  },
});

export const addCover = defineOperation({
  name: 'addCover',
  label: 'Add Cover',
  tooltip: 'Add a front cover',
  creates: true,
  history: 'step',
  enabled: (document) => !isCoverSpread(document.spreads[0]),
  perform(document) {
    if (isCoverSpread(document.spreads[0])) return null;
    const cover = newCover(document.settings);
    return {
      spreads: [cover, ...document.spreads],
      activeSpreadId: cover.id,
      message: { text: 'Cover added', type: 'success' },
    };
  },
});
