// Public entry points of the "Edge to Edge" smart layout.
import { fastTreeLists } from './fastTrees';
import type { TreeListBuilder } from './layoutTree';
import {
  hasPaddedSquare,
  mergeSquaredVariations,
  pageCandidates,
  searchFactory,
  spreadVariations,
  squaredPhotos,
} from './spreadSearch';
import type { LayoutOptions, LayoutPhoto, PlacedFrame, SpacingRecord, SpreadVariation } from './types';

export interface LayoutEngine {
  arrangePage(photos: readonly LayoutPhoto[], options: LayoutOptions): PlacedFrame[][];
  arrangeSpread(photos: readonly LayoutPhoto[], options: LayoutOptions): SpreadVariation[];
  smartLayouts(photos: readonly LayoutPhoto[], options: LayoutOptions): SpreadVariation[];
}

/** The engine over a given tree search (the fast one in the app, the plain one as a yardstick). */
export function createLayoutEngine(builder: TreeListBuilder): LayoutEngine {
  const search = searchFactory(builder);
  return {
    arrangePage: (photos, options) => pageCandidates(search(photos, options)),
    arrangeSpread: (photos, options) => spreadVariations(search(photos, options)),
    smartLayouts(photos, options) {
      const plainSearch = search(photos, options);
      const plain = spreadVariations(plainSearch);
      if (!hasPaddedSquare(photos)) return plain;
      // Runs without a padded square give the same trees; the squared search reuses them.
      const squared = spreadVariations(search(squaredPhotos(photos), options, plainSearch));
      return mergeSquaredVariations(plain, squared);
    },
  };
}

const engine = createLayoutEngine(fastTreeLists);

/** All single-page candidates, best first. */
export const arrangePage = engine.arrangePage;
/** Spread variations, best first, at most nine. */
export const arrangeSpread = engine.arrangeSpread;
/** "Edge to Edge" variations with padded squares also tried as squares, best first, at most nine. */
export const smartLayouts = engine.smartLayouts;
export const arrangeSpreadWithSquares = smartLayouts;

export interface FittedFrame extends PlacedFrame {
  id: string;
  imageId: string | null;
  crop: { x: number; y: number };
  scale: number;
}

const randomToken = (): string => Math.random().toString(36).slice(2, 11) + Date.now().toString(36);

/** The best single-page arrangement as frame records naming their photos by id. */
export function fitPage(
  photos: readonly (LayoutPhoto & { id: string })[],
  spacing: SpacingRecord,
  size: string,
): FittedFrame[] {
  const best = arrangePage(photos, { size, spacing })[0] ?? [];
  return best.map((frame) => ({
    ...frame,
    id: `slot-${randomToken()}`,
    imageId: photos[frame.photoIndex]?.id ?? null,
    crop: { x: 0, y: 0 },
    scale: 1,
  }));
}
