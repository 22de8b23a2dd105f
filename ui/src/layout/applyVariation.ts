// Writing a computed variation into the spread it was computed for. The spread is named by id
// and checked against what the computation started from: a result meant for a spread that is
// gone or has changed since is dropped with a message, never written onto another spread.
import type { Frame, PageKey, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { newFrameId } from '../documents/identifiers';
import { defineOperation, type OperationResult } from '../editor/operation';
import { spreadWithFocalCrops } from './focalCrop';
import { innerSpreadById, withSpread } from './spreadEdits';
import { spreadPhotoIds } from '../documents/albumRules';
import type { Rect, SpreadVariation } from './types';

/** A frame of a variation: a rectangle, the index of its photo and the engine's notes, kept as they are. */
export type VariationFrame = Rect & { photoIndex?: number; photoRatio?: number; preserveAspect?: boolean; cropCost?: number };
export type AnyVariation = SpreadVariation<VariationFrame>;

/**
 * What the result was computed from: the spread record itself (an arrange request), or the
 * photos the spread held (the picker, whose cards stay usable after each card applied).
 */
export type VariationBasis = { kind: 'record'; spread: Spread } | { kind: 'photos'; ids: readonly string[] };

export const SPREAD_GONE_MESSAGE = 'The spread these photos were meant for no longer exists; nothing was changed';
export const SPREAD_CHANGED_MESSAGE = 'The spread changed while its layout was being made; nothing was changed';
/** A picker card is made once and stays offered: its spread may hold other photos by now (an undo, a placement). */
export const LAYOUT_NO_LONGER_FITS_MESSAGE = 'This layout no longer fits the spread: its photos have changed since the layouts were offered; nothing was changed';

export interface ApplyVariationArgs {
  spreadId: string;
  /** The photos the variation indexes (frames take their ids). */
  photos: readonly Pick<PhotoRecord, 'id'>[];
  variation: AnyVariation;
  basis?: VariationBasis;
}

/** Why a result cannot be applied to its spread, or null when it can. */
export function variationDropReason(
  spreads: readonly Spread[],
  pool: readonly PhotoRecord[],
  spreadId: string,
  basis: VariationBasis | undefined,
): string | null {
  const spread = innerSpreadById(spreads, spreadId);
  if (!spread) return SPREAD_GONE_MESSAGE;
  if (!basis) return null;
  if (basis.kind === 'record') return basis.spread === spread ? null : SPREAD_CHANGED_MESSAGE;
  const inPool = new Set(pool.map((photo) => photo.id));
  const expected = basis.ids.filter((id) => inPool.has(id));
  const held = spreadPhotoIds(spread);
  const same = held.length === expected.length && held.every((id, index) => id === expected[index]);
  return same ? null : LAYOUT_NO_LONGER_FITS_MESSAGE;
}

function pageFrames(
  placed: readonly VariationFrame[],
  page: PageKey,
  photos: readonly Pick<PhotoRecord, 'id'>[],
  inPool: (photoId: string) => boolean,
): Frame[] {
  const frames: Frame[] = [];
  placed.forEach((frame, position) => {
    const imageId = ((frame.photoIndex !== undefined ? photos[frame.photoIndex] : undefined) ?? photos[position])?.id ?? null;
    // A photo deleted from the pool since the variation was computed does not come back.
    if (imageId && !inPool(imageId)) return;
    frames.push({ ...frame, id: newFrameId(page), imageId, crop: { x: 0, y: 0 }, scale: 1 });
  });
  return frames;
}

/** The spread with the variation's frames on its pages; backgrounds and other fields stay. */
export function spreadWithVariation<S extends Spread>(
  spread: S,
  photos: readonly Pick<PhotoRecord, 'id'>[],
  variation: AnyVariation,
  pool: readonly PhotoRecord[],
): S {
  const ids = new Set(pool.map((photo) => photo.id));
  const inPool = (photoId: string) => ids.has(photoId);
  return {
    ...spread,
    left: pageFrames(variation.left, 'left', photos, inPool),
    right: pageFrames(variation.right, 'right', photos, inPool),
  };
}

/** `applyLayoutVariation`: one undo step on the named spread. */
export const applyLayoutVariation = defineOperation<ApplyVariationArgs>({
  name: 'applyLayoutVariation',
  history: 'step',
  perform(document, _context, { spreadId, photos, variation, basis }): OperationResult | null {
    if (isCoverSpread(document.spreads.find((spread) => spread.id === spreadId))) return null;
    const reason = variationDropReason(document.spreads, document.photos, spreadId, basis);
    if (reason) return { message: { text: reason, type: 'info' } };
    const spread = innerSpreadById(document.spreads, spreadId)!;
    const next = spreadWithFocalCrops(spreadWithVariation(spread, photos, variation, document.photos), document.settings.size, document.photos);
    return { spreads: withSpread(document.spreads, spreadId, next) };
  },
});
