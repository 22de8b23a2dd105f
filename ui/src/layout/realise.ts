// Turning a slicing tree into frames on a page, and scoring the page.
import type { LayoutTree } from './layoutTree';
import type { SearchGeometry } from './searchGeometry';
import type { PlacedFrame } from './types';

/** A gap never takes more than this share of the block it divides. */
const MAX_GAP_SHARE = 0.2;
/** Penalty added to a frame whose orientation disagrees with its photo's. */
const ORIENTATION_PENALTY = 2;

export function cropCost(frameRatio: number, photoRatio: number): number {
  const disagree =
    (photoRatio < 0.9 && frameRatio > 1.1) || (photoRatio > 1.1 && frameRatio < 0.9);
  const cost = Math.abs(Math.log(frameRatio / photoRatio));
  return disagree ? cost + ORIENTATION_PENALTY : cost;
}

function place(
  tree: LayoutTree,
  x: number,
  y: number,
  w: number,
  h: number,
  geometry: SearchGeometry,
  out: PlacedFrame[],
): void {
  if (tree.kind === 'leaf') {
    const s = geometry.s;
    out.push({
      photoIndex: tree.photoIndex,
      x: (x / s) * 100,
      y: y * 100,
      w: (w / s) * 100,
      h: h * 100,
      cropCost: cropCost(w / h, tree.ratio),
      photoRatio: tree.ratio,
      preserveAspect: false,
    });
    return;
  }
  if (tree.axis === 'columns') {
    const g = Math.min(geometry.gx, MAX_GAP_SHARE * w);
    const wa = (w - g) * tree.fraction;
    place(tree.a, x, y, wa, h, geometry, out);
    place(tree.b, x + wa + g, y, w - g - wa, h, geometry, out);
  } else {
    const g = Math.min(geometry.gy, MAX_GAP_SHARE * h);
    const ha = (h - g) * tree.fraction;
    place(tree.a, x, y, w, ha, geometry, out);
    place(tree.b, x, y + ha + g, w, h - g - ha, geometry, out);
  }
}

/** Frames of a tree laid into the content box, depth first, `a` before `b`. */
export function realise(tree: LayoutTree, geometry: SearchGeometry): PlacedFrame[] {
  const out: PlacedFrame[] = [];
  const { x, y, w, h } = geometry.box;
  place(tree, x, y, w, h, geometry, out);
  return out;
}

/** Coverage minus penalties for cropping and for uneven frame sizes. */
export function pageScore(frames: readonly PlacedFrame[]): number {
  let coverage = 0;
  let costs = 0;
  let largest = -Infinity;
  let smallest = Infinity;
  for (const frame of frames) {
    const area = (frame.w * frame.h) / 10000;
    coverage += area;
    costs += frame.cropCost;
    largest = Math.max(largest, area);
    smallest = Math.min(smallest, area);
  }
  return coverage - 0.8 * (costs / frames.length) - 0.07 * Math.log(largest / smallest);
}

export interface ScoredPage {
  frames: PlacedFrame[];
  score: number;
}

/** Every tree realised and scored, best page first (stable on ties). */
export function rankPages(trees: readonly LayoutTree[], geometry: SearchGeometry): ScoredPage[] {
  return trees
    .map((tree) => {
      const frames = realise(tree, geometry);
      return { frames, score: pageScore(frames) };
    })
    .sort((p, q) => q.score - p.score);
}
