// The cover sheet laid out in inches: back (with turn-in), spine, front (with turn-in).
import { parseSize } from './size';
import type { Rect } from './types';

/** Turn-in folded inside the binding board on each side, in inches. */
export const TURN_IN = 1;
export const DEFAULT_SPINE_WIDTH = 0.75;
const MIN_SPINE_WIDTH = 0.1;

export interface CoverGeometry {
  W: number;
  H: number;
  back: Rect;
  spineRect: Rect;
  front: Rect;
  backPage: Rect;
  frontPage: Rect;
  trimLeft: number;
  trimRight: number;
}

/** The spine width the geometry uses: 0.75 when missing or 0, at least 0.1. */
export function spineWidthOf(spineWidth: unknown): number {
  const given = typeof spineWidth === 'number' && spineWidth ? spineWidth : DEFAULT_SPINE_WIDTH;
  return Math.max(MIN_SPINE_WIDTH, given);
}

export function coverGeometry(size: unknown, spineWidth?: number | null): CoverGeometry {
  const { width: pw, height: ph } = parseSize(size);
  const t = TURN_IN;
  const s = spineWidthOf(spineWidth);
  const W = 2 * t + 2 * pw + s;
  const H = ph;
  return {
    W,
    H,
    back: { x: 0, y: 0, w: t + pw, h: H },
    spineRect: { x: t + pw, y: 0, w: s, h: H },
    front: { x: t + pw + s, y: 0, w: t + pw, h: H },
    backPage: { x: t, y: 0, w: pw, h: H },
    frontPage: { x: t + pw + s, y: 0, w: pw, h: H },
    trimLeft: t,
    trimRight: W - t,
  };
}
