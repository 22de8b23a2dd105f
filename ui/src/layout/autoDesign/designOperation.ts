// `designAlbum`: the spreads an auto-design computed, written into the album as one undo step.
// They replace the inner spreads or follow them; the cover (made when the album has none and
// the spreads are replaced) shows the chosen photo on its front.
import type { AlbumDocument, CoverSpread, InnerSpread, PhotoRecord, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { newCover, newSpread } from '../../documents/newRecords';
import { defineOperation, type OperationResult } from '../../editor/operation';
import { spreadWithVariation, type AnyVariation } from '../applyVariation';
import { spreadWithFocalCrops } from '../focalCrop';

export type DesignMode = 'replace' | 'append';

export interface DesignedSpread {
  /** The photos the variation indexes, in story order. */
  photoIds: readonly string[];
  variation: AnyVariation;
}

export interface DesignAlbumArgs {
  spreads: readonly DesignedSpread[];
  mode: DesignMode;
  coverPhotoId: string | null;
}

/** Whether the album's inner spreads hold any photo (replacing them then asks first). */
export function innerSpreadsHoldPhotos(spreads: readonly Spread[]): boolean {
  return spreads.some((spread) => !isCoverSpread(spread) && [...spread.left, ...spread.right].some((frame) => frame.imageId));
}

function coverWithFront(cover: CoverSpread, photoId: string): CoverSpread {
  return { ...cover, frontImageId: photoId, frontCrop: { x: 0, y: 0 }, frontScale: 1, frontRotation: 0, frontFlipH: false, frontFlipV: false };
}

/** The cover after the design: the chosen front photo; an empty front is filled, a kept one is left when appending. */
function designedCover(document: AlbumDocument, mode: DesignMode, photoId: string | null): CoverSpread | null {
  const current = isCoverSpread(document.spreads[0]) ? document.spreads[0] : null;
  if (!photoId) return current;
  if (!current) return mode === 'replace' ? coverWithFront(newCover(document.settings), photoId) : null;
  if (mode === 'append' && current.frontImageId) return current;
  return coverWithFront(current, photoId);
}

export function designedSpreads(document: AlbumDocument, args: DesignAlbumArgs): Spread[] | null {
  const pool = new Map(document.photos.map((photo) => [photo.id, photo]));
  const made: InnerSpread[] = [];
  for (const designed of args.spreads) {
    const photos = designed.photoIds.flatMap((id): PhotoRecord[] => (pool.has(id) ? [pool.get(id)!] : []));
    // A photo deleted while the design ran leaves its variation's indices pointing elsewhere.
    if (photos.length !== designed.photoIds.length || photos.length === 0) continue;
    // Every photo of the spread is in the pool (checked above), so the spread's own photos stand
    // for the pool: looking each spread up in the whole pool made a large design quadratic.
    const spread = spreadWithVariation(newSpread(document.settings), photos, designed.variation, photos);
    made.push(spreadWithFocalCrops(spread, document.settings.size, photos));
  }
  if (made.length === 0) return null;
  const cover = designedCover(document, args.mode, args.coverPhotoId && pool.has(args.coverPhotoId) ? args.coverPhotoId : null);
  const inner = document.spreads.filter((spread) => !isCoverSpread(spread));
  const kept = args.mode === 'append' ? inner : [];
  return [...(cover ? [cover] : []), ...kept, ...made];
}

export const designAlbum = defineOperation<DesignAlbumArgs>({
  name: 'designAlbum',
  label: 'Design Album…',
  history: 'step',
  perform(document, _context, args): OperationResult | null {
    const spreads = designedSpreads(document, args);
    if (!spreads) return { message: { text: 'No spreads were designed: the photos are no longer in the pool', type: 'info' } };
    const fresh = spreads.filter((spread) => !isCoverSpread(spread) && !document.spreads.includes(spread));
    const first = fresh[0];
    const count = fresh.length;
    return {
      spreads,
      ...(first ? { activeSpreadId: first.id } : {}),
      message: { text: `Album designed: ${count} ${count === 1 ? 'spread' : 'spreads'}`, type: 'success' },
    };
  },
});
