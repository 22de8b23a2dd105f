// The order a reader meets a page's frames in: top to bottom, then left to right. Tops closer
// than the tolerance count as one row, so a frame a rounding lower does not jump ahead.
import type { Rect } from '../types';

const ROW_TOLERANCE = 0.5;

/** Indexes of the rectangles in reading order. */
export function readingOrder(rects: readonly Rect[]): number[] {
  return rects
    .map((_, index) => index)
    .sort((a, b) => {
      const p = rects[a];
      const q = rects[b];
      if (Math.abs(p.y - q.y) > ROW_TOLERANCE) return p.y - q.y;
      if (Math.abs(p.x - q.x) > ROW_TOLERANCE) return p.x - q.x;
      return a - b;
    });
}

type Relation = 'left' | 'right' | 'above' | 'below' | 'overlap';

function relation(p: Rect, q: Rect): Relation {
  const eps = ROW_TOLERANCE;
  if (p.x + p.w <= q.x + eps) return 'left';
  if (q.x + q.w <= p.x + eps) return 'right';
  if (p.y + p.h <= q.y + eps) return 'above';
  if (q.y + q.h <= p.y + eps) return 'below';
  return 'overlap';
}

/**
 * The arrangement of a page's frames, as how each pair stands to each other (beside, above, ...).
 * Two pages with the same pattern differ only in proportions; a different pattern is a new shape.
 */
export function arrangementPattern(rects: readonly Rect[]): string {
  const parts: string[] = [];
  for (let i = 0; i < rects.length; i++) {
    for (let j = i + 1; j < rects.length; j++) parts.push(relation(rects[i], rects[j]));
  }
  return parts.join(',');
}
