// The "Edge to Edge" search: single pages, whole spreads, and padded squares.
import type { TreeListBuilder, TreeLists } from './layoutTree';
import { rankPages, type ScoredPage } from './realise';
import { layoutRatio, searchGeometry, type SearchGeometry } from './searchGeometry';
import type { LayoutOptions, LayoutPhoto, PlacedFrame, SpreadVariation } from './types';

export const MAX_VARIATIONS = 9;
const BEST_PAGES_PER_RUN = 5;
const MAX_SIZE_RATIO = 6;
const SQUARED_PENALTY = 0.08;

/** One search over a photo list: geometry, layout ratios and memoised tree lists. */
export interface Search {
  geometry: SearchGeometry;
  ratios: number[];
  trees: TreeLists;
}

/** Reuse of an earlier search whose runs with unchanged ratios give the same trees. */
export type SearchFactory = (photos: readonly LayoutPhoto[], options: LayoutOptions, previous?: Search) => Search;

export function searchFactory(builder: TreeListBuilder): SearchFactory {
  return (photos, options, previous) => {
    const geometry = searchGeometry(options);
    const ratios = photos.map(layoutRatio);
    const earlier = previous && { ratios: previous.ratios, trees: previous.trees };
    return { geometry, ratios, trees: builder(ratios, geometry.targetRatio, earlier) };
  };
}

function bestPages(search: Search, i: number, j: number): ScoredPage[] {
  return rankPages(search.trees(i, j), search.geometry).slice(0, BEST_PAGES_PER_RUN);
}

const meanArea = (frames: readonly PlacedFrame[]): number => {
  let total = 0;
  for (const frame of frames) total += frame.w * frame.h;
  return total / frames.length;
};

function sizeRatioOf(left: readonly PlacedFrame[], right: readonly PlacedFrame[]): number {
  let largest = -Infinity;
  let smallest = Infinity;
  for (const frame of left) {
    largest = Math.max(largest, frame.w * frame.h);
    smallest = Math.min(smallest, frame.w * frame.h);
  }
  for (const frame of right) {
    largest = Math.max(largest, frame.w * frame.h);
    smallest = Math.min(smallest, frame.w * frame.h);
  }
  return largest / smallest;
}

/** Frames that round to the same whole percentages count as the same layout. */
function duplicateKey(variation: SpreadVariation): string {
  const page = (frames: readonly PlacedFrame[]) =>
    frames
      .map((f) => `${f.photoIndex},${Math.round(f.x)},${Math.round(f.y)},${Math.round(f.w)},${Math.round(f.h)}`)
      .join(';');
  return `${page(variation.left)}|${page(variation.right)}`;
}

const copyFrames = (frames: readonly PlacedFrame[]): PlacedFrame[] => frames.map((f) => ({ ...f }));

function withOwnFrames(variation: SpreadVariation): SpreadVariation {
  return { ...variation, left: copyFrames(variation.left), right: copyFrames(variation.right) };
}

/** Spread variations of one search, best first, at most nine. */
export function spreadVariations(search: Search): SpreadVariation[] {
  const n = search.ratios.length;
  if (n === 0) return [];
  if (n === 1) {
    return bestPages(search, 0, 1).map((page) => ({
      left: copyFrames(page.frames),
      right: [],
      leftCount: 1,
      rightCount: 0,
      spacingApplied: true,
    }));
  }

  const formed: SpreadVariation[] = [];
  for (let k = 1; k < n; k++) {
    if (!splitAllowed(n, k)) continue;
    const lefts = bestPages(search, 0, k);
    const rights = bestPages(search, k, n);
    for (const left of lefts) {
      for (const right of rights) {
        const balance = Math.abs(Math.log(meanArea(left.frames) / meanArea(right.frames)));
        const sizeRatio = sizeRatioOf(left.frames, right.frames);
        formed.push({
          left: left.frames,
          right: right.frames,
          leftCount: left.frames.length,
          rightCount: right.frames.length,
          spacingApplied: true,
          sizeRatio,
          score: left.score + right.score - 0.12 * balance - 0.18 * Math.log(sizeRatio),
        });
      }
    }
  }

  let kept = formed.filter((v) => (v.sizeRatio as number) <= MAX_SIZE_RATIO);
  if (kept.length === 0 && formed.length > 0) {
    let evenest = formed[0];
    for (const v of formed) if ((v.sizeRatio as number) < (evenest.sizeRatio as number)) evenest = v;
    kept = [evenest];
  }
  kept.sort((p, q) => (q.score as number) - (p.score as number));
  return firstDistinct(kept, MAX_VARIATIONS).map(withOwnFrames);
}

/** More than six photos never put fewer than a quarter of them on one page. */
export function splitAllowed(n: number, leftCount: number): boolean {
  return !(n > 6 && Math.min(leftCount, n - leftCount) < Math.floor(n / 4));
}

/** The first `limit` variations, each later duplicate of an earlier one dropped. */
export function firstDistinct(variations: readonly SpreadVariation[], limit: number): SpreadVariation[] {
  const result: SpreadVariation[] = [];
  const seen = new Set<string>();
  for (const variation of variations) {
    if (result.length === limit) break;
    const key = duplicateKey(variation);
    if (seen.has(key)) continue;
    seen.add(key);
    result.push(variation);
  }
  return result;
}

/** All single-page candidates of one search, best first. */
export function pageCandidates(search: Search): PlacedFrame[][] {
  const n = search.ratios.length;
  if (n === 0) return [];
  return rankPages(search.trees(0, n), search.geometry).map((page) => page.frames);
}

/** Copies in which every padded square is laid out as a square. */
export function squaredPhotos<P extends LayoutPhoto>(photos: readonly P[]): P[] {
  return photos.map((photo) => (photo.smartSquare === true ? { ...photo, layoutAspectRatio: 1 } : photo));
}

/**
 * Plain variations merged with those that treat padded squares as squares;
 * at least one plain variation always survives.
 */
export function mergeSquaredVariations(
  plain: SpreadVariation[],
  squaredPlain: SpreadVariation[],
): SpreadVariation[] {
  const squared = squaredPlain.map((v) => ({
    ...v,
    score: (v.score ?? 0) - SQUARED_PENALTY,
    backgroundCrop: true as const,
  }));
  const kept = [...plain, ...squared]
    .sort((p, q) => (q.score ?? 0) - (p.score ?? 0))
    .slice(0, MAX_VARIATIONS);
  if (plain.length > 0 && kept.every((v) => v.backgroundCrop === true)) {
    kept[kept.length - 1] = plain[0];
  }
  return kept;
}

export const hasPaddedSquare = (photos: readonly LayoutPhoto[]): boolean =>
  photos.some((photo) => photo.smartSquare === true);
