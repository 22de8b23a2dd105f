import { clamp } from './numbers';
import { parseSize, spacingValue } from './size';
import type { LayoutOptions, LayoutPhoto } from './types';

/**
 * The page as the tree search sees it: page height is the unit of length,
 * page width is the page ratio s.
 */
export interface SearchGeometry {
  /** Page ratio W ÷ H. */
  s: number;
  /** Content box inside the margins. */
  box: { x: number; y: number; w: number; h: number };
  /** Full gaps between frames. */
  gx: number;
  gy: number;
  /** Ratio of the content box, the shape every run of trees aims at. */
  targetRatio: number;
}

export function searchGeometry(options: LayoutOptions): SearchGeometry {
  const { width, height } = parseSize(options.size);
  const s = width / height;
  const mx = (clamp(spacingValue(options.spacing, 'mX'), 0, 40) / 100) * s;
  const my = clamp(spacingValue(options.spacing, 'mY'), 0, 40) / 100;
  const box = { x: mx, y: my, w: s - 2 * mx, h: 1 - 2 * my };
  return {
    s,
    box,
    gx: ((Math.max(0, spacingValue(options.spacing, 'gX')) / 100) * s) * 2,
    gy: (Math.max(0, spacingValue(options.spacing, 'gY')) / 100) * 2,
    targetRatio: box.w / box.h,
  };
}

/** The ratio a photo is laid out with: the override, else its own, else 1. */
export function layoutRatio(photo: LayoutPhoto | null | undefined): number {
  const override = photo?.layoutAspectRatio;
  if (typeof override === 'number' && Number.isFinite(override) && override > 0) return override;
  const own = photo?.aspectRatio;
  if (typeof own === 'number' && Number.isFinite(own) && own > 0) return own;
  return 1;
}
