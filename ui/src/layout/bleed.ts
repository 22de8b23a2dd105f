// Bleed: the band of print outside the trim line that the lab cuts away, so a photo or a page
// colour reaching the paper's edge leaves no white sliver when the cut wanders. Pure geometry:
// which frames touch an outer trim edge, how far they reach into the band, and the pixel size
// of a print with its bleed.
import { finiteOr } from './numbers';
import { parseSize } from './size';

export const MM_PER_INCH = 25.4;
/** The largest bleed the album takes: 10 mm, in inches. */
export const MAX_BLEED = 10 / MM_PER_INCH;
/** The two bleeds labs ask for most. */
export const BLEED_3MM = 3 / MM_PER_INCH;
export const BLEED_EIGHTH_INCH = 0.125;

/**
 * The album's bleed in inches: 0 when the setting is absent (older albums), not a number,
 * negative or beyond 10 mm.
 */
export function albumBleed(settings: { bleed?: unknown } | null | undefined): number {
  const value = settings?.bleed;
  return typeof value === 'number' && Number.isFinite(value) && value > 0 && value <= MAX_BLEED + 1e-9 ? value : 0;
}

export type BleedChoice = 'none' | '3mm' | 'eighth' | 'custom';

/** Which of the dialog's choices a bleed is. */
export function bleedChoiceOf(inches: number): BleedChoice {
  if (!(inches > 0)) return 'none';
  if (Math.abs(inches - BLEED_3MM) < 1e-6) return '3mm';
  if (Math.abs(inches - BLEED_EIGHTH_INCH) < 1e-6) return 'eighth';
  return 'custom';
}

/** A bleed typed in millimetres, as inches: clamped to 0..10 mm, 0 for anything unreadable. */
export function bleedFromMillimetres(mm: number): number {
  if (!Number.isFinite(mm) || mm <= 0) return 0;
  return Math.min(mm, 10) / MM_PER_INCH;
}

export interface Edges {
  left: boolean;
  top: boolean;
  right: boolean;
  bottom: boolean;
}

export const NO_EDGES: Edges = { left: false, top: false, right: false, bottom: false };

/**
 * How close (percent of a page) a frame's side must come to a trim edge to count as touching
 * it: far below one printed pixel (1 px of a 10 in page at 300 DPI is 0.033 %), above the
 * rounding of layout arithmetic.
 */
export const TOUCH_TOLERANCE = 0.005;

/** A frame as the album holds it: percent of its page; a left-page frame may reach past the crease. */
export interface PageFrame {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * The outer trim edges a frame of `page` touches. For a spread, the outer edges are the
 * spread's four sides (the crease is inside the print); for a single page (`scope` 'page',
 * looking at page `of`) they are that page's four sides, the crease included, and a frame
 * counts only where it lies on that page.
 */
export function touchedEdges(frame: PageFrame, page: 'left' | 'right', scope: 'spread' | 'page' = 'spread', of: 'left' | 'right' = page): Edges {
  const x = finiteOr(frame.x, 0) + (page === 'right' ? 100 : 0);
  const w = finiteOr(frame.w, 0);
  const y = finiteOr(frame.y, 0);
  const h = finiteOr(frame.h, 0);
  if (!(w > 0) || !(h > 0)) return NO_EDGES;
  const [start, end] = scope === 'spread' ? [0, 200] : of === 'left' ? [0, 100] : [100, 200];
  // A frame wholly on the other page touches nothing of this one.
  if (x >= end - TOUCH_TOLERANCE || x + w <= start + TOUCH_TOLERANCE) return NO_EDGES;
  return {
    left: x <= start + TOUCH_TOLERANCE,
    top: y <= TOUCH_TOLERANCE,
    right: x + w >= end - TOUCH_TOLERANCE,
    bottom: y + h >= 100 - TOUCH_TOLERANCE,
  };
}

export const anyEdge = (e: Edges): boolean => e.left || e.top || e.right || e.bottom;

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Pixels of bleed on each side of a print. */
export interface BleedPixels {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const NO_BLEED: BleedPixels = { left: 0, top: 0, right: 0, bottom: 0 };

/**
 * `rect` (pixels, trim at 0,0 to `trimW` × `trimH`) reaching out over the bleed on its
 * `edges`: a touching side moves to the print's outer edge (or stays where it is if it
 * already reaches further).
 */
export function extendIntoBleed(rect: Rect, edges: Edges, bleed: BleedPixels, trimW: number, trimH: number): Rect {
  const x0 = edges.left ? Math.min(rect.x, -bleed.left) : rect.x;
  const y0 = edges.top ? Math.min(rect.y, -bleed.top) : rect.y;
  const x1 = edges.right ? Math.max(rect.x + rect.w, trimW + bleed.right) : rect.x + rect.w;
  const y1 = edges.bottom ? Math.max(rect.y + rect.h, trimH + bleed.bottom) : rect.y + rect.h;
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/**
 * The sides a pixel rectangle touches of a trim box `trimW` × `trimH` at 0,0, within half a
 * pixel: for the cover's regions, which are laid out in inches rather than page percent.
 */
export function touchedPixelEdges(rect: Rect, trimW: number, trimH: number): Edges {
  const near = 0.5;
  return {
    left: rect.x <= near,
    top: rect.y <= near,
    right: rect.x + rect.w >= trimW - near,
    bottom: rect.y + rect.h >= trimH - near,
  };
}

export interface PrintSize {
  /** The trim box in pixels. */
  trim: { w: number; h: number };
  bleed: BleedPixels;
  /** The whole bitmap: trim and bleed. */
  total: { w: number; h: number };
}

/**
 * Pixel sizes of a print `inchesW` × `inchesH` with `bleed` inches on every side at `dpi`.
 * The whole is rounded from its own inches (a 10 in page with 1/8 in bleed at 300 DPI is
 * 3075 px), the trim from its own, and the bleed pixels are what lies between: any odd pixel
 * goes to the right and bottom.
 */
export function printSize(inchesW: number, inchesH: number, bleed: number, dpi: number): PrintSize {
  const trim = { w: Math.round(inchesW * dpi), h: Math.round(inchesH * dpi) };
  if (!(bleed > 0)) return { trim, bleed: NO_BLEED, total: { ...trim } };
  const total = { w: Math.round((inchesW + 2 * bleed) * dpi), h: Math.round((inchesH + 2 * bleed) * dpi) };
  const left = Math.floor((total.w - trim.w) / 2);
  const top = Math.floor((total.h - trim.h) / 2);
  return { trim, bleed: { left, top, right: total.w - trim.w - left, bottom: total.h - trim.h - top }, total };
}

/** One page of an album (`size` in inches, "10x10") printed alone with its bleed. */
export function pagePrintSize(settings: { size?: string; bleed?: unknown }, dpi: number): PrintSize {
  const { width, height } = parseSize(settings.size);
  return printSize(width, height, albumBleed(settings), dpi);
}

/** An inner spread (two pages, bleed on its outer sides) printed with its bleed. */
export function spreadPrintSize(settings: { size?: string; bleed?: unknown }, dpi: number): PrintSize {
  const { width, height } = parseSize(settings.size);
  return printSize(2 * width, height, albumBleed(settings), dpi);
}

/**
 * How much a photo placed to cover `box` must grow about its own centre so that it also
 * covers `clip` (the box reaching into the bleed): 1 when it already does. The photo is
 * `width` × `height` before the turn, centred at (cx, cy), turned `rotation` degrees.
 */
export function bleedCoverGrowth(
  photo: { cx: number; cy: number; width: number; height: number; rotation: number },
  clip: Rect,
): number {
  const hw = Math.abs(photo.width) / 2;
  const hh = Math.abs(photo.height) / 2;
  if (!(hw > 0) || !(hh > 0)) return 1;
  const t = (-finiteOr(photo.rotation, 0) * Math.PI) / 180;
  const c = Math.cos(t);
  const s = Math.sin(t);
  let growth = 1;
  for (const [px, py] of [
    [clip.x, clip.y],
    [clip.x + clip.w, clip.y],
    [clip.x, clip.y + clip.h],
    [clip.x + clip.w, clip.y + clip.h],
  ]) {
    const dx = px - photo.cx;
    const dy = py - photo.cy;
    // The corner in the photo's own axes.
    const u = c * dx - s * dy;
    const v = s * dx + c * dy;
    growth = Math.max(growth, Math.abs(u) / hw, Math.abs(v) / hh);
  }
  return growth;
}
