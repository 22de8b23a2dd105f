// The cover designer's geometry on screen: regions, zoom, photo zoom steps, logo and title
// dragging with snapping, logo resizing. Pure, in inches and percent of the whole cover.
import type { CoverPoint, CoverSpread } from '../../documents/albumTypes';
import type { CoverGeometry } from '../../layout/coverGeometry';
import type { Rect } from '../../layout/types';

/** Screen pixels per inch at zoom factor 1; a screen shows 96 per inch of actual size. */
export const PIXELS_PER_INCH = 30;
const ACTUAL = PIXELS_PER_INCH / 96;
export const MIN_ZOOM = 0.1 / ACTUAL;
export const MAX_ZOOM = 3 / ACTUAL;
export const SNAP_DISTANCE = 1.6;

export const clampNumber = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The front photo's region: it wraps the spine unless the spine has its own colour. */
export function frontRegion(g: CoverGeometry, spineMode: CoverSpread['spineMode'] | undefined): Rect {
  return (spineMode ?? 'front') === 'front' ? { x: g.spineRect.x, y: 0, w: g.W - g.spineRect.x, h: g.H } : g.front;
}

/** Percent of actual print size shown at a zoom factor. */
export const zoomPercent = (zoom: number) => Math.round(zoom * ACTUAL * 100);
export const zoomFromPercent = (percent: number) => clampNumber(percent / 100 / ACTUAL, MIN_ZOOM, MAX_ZOOM);
export const zoomStep = (zoom: number, direction: 1 | -1, amount = 0.1) => clampNumber(zoom + (direction * amount) / ACTUAL, MIN_ZOOM, MAX_ZOOM);

/** The zoom that shows the whole cover in the workspace (may go below the manual minimum). */
export function fitZoom(g: Pick<CoverGeometry, 'W' | 'H'>, workspace: { width: number; height: number }): number {
  const width = Math.max(200, workspace.width - 90);
  const height = Math.max(150, workspace.height - 90);
  const zoom = Math.round(Math.min(width / (g.W * PIXELS_PER_INCH), height / (g.H * PIXELS_PER_INCH)) * 100) / 100;
  return clampNumber(zoom, 0.05, MAX_ZOOM);
}

/** A cover photo's next zoom in exact tenths within 1 … 3; null when it would not change. */
export function photoScaleStep(scale: number | null | undefined, direction: 1 | -1): number | null {
  const current = typeof scale === 'number' && Number.isFinite(scale) ? scale : 1;
  const next = clampNumber(Math.round((current + direction * 0.1) * 10) / 10, 1, 3);
  return next === current ? null : next;
}

/** Snaps to the nearest target closer than the snap distance; the first target wins a tie. */
export function snapTo(value: number, targets: readonly number[]): { value: number; snapped: boolean } {
  let best: number | null = null;
  for (const target of targets) {
    const distance = Math.abs(value - target);
    if (distance < SNAP_DISTANCE && (best === null || distance < Math.abs(value - best))) best = target;
  }
  return best === null ? { value, snapped: false } : { value: best, snapped: true };
}

export type Dragged = 'logo' | 'title';

/**
 * A dragged logo or title: its start centre moved by the pointer (percent of the sheet), kept in
 * 0 … 100, snapped to its page's centre, the sheet's middle, and level with the other element.
 */
export function dragPosition(
  what: Dragged,
  start: CoverPoint,
  delta: { x: number; y: number },
  g: CoverGeometry,
  other: CoverPoint,
): { point: CoverPoint; guideX: number | null; guideY: number | null } {
  const page = what === 'logo' ? g.backPage : g.frontPage;
  const centreX = ((page.x + page.w / 2) / g.W) * 100;
  const centreY = ((page.y + page.h / 2) / g.H) * 100;
  const x = snapTo(clampNumber(start.x + delta.x, 0, 100), [centreX, 50]);
  const y = snapTo(clampNumber(start.y + delta.y, 0, 100), [centreY, other.y]);
  return { point: { x: x.value, y: y.value }, guideX: x.snapped ? x.value : null, guideY: y.snapped ? y.value : null };
}

/** The logo factor while its corner is dragged by (dx, dy) screen pixels at p pixels per inch. */
export function resizedLogoScale(start: number, dx: number, dy: number, g: CoverGeometry, p: number): number {
  const b = g.backPage.w * 0.32 * p;
  return clampNumber(start + Math.max(dx, dy) / b, 0.2, 6);
}

/** The title's preset positions: the front page's centre, at 0.2, 0.5 or 0.8 of its height. */
export function presetTextPosition(g: CoverGeometry, where: 'top' | 'middle' | 'bottom'): CoverPoint {
  const fraction = { top: 0.2, middle: 0.5, bottom: 0.8 }[where];
  return {
    x: ((g.frontPage.x + g.frontPage.w / 2) / g.W) * 100,
    y: ((g.frontPage.y + g.frontPage.h * fraction) / g.H) * 100,
  };
}

/** What the logo and title gestures change: nothing a photo region draws or edits. */
const NOT_IN_REGIONS: ReadonlySet<string> = new Set(['logoPos', 'textPos', 'logoScale']);

/**
 * Whether the photo regions would draw (and edit) the same for both covers: every field equal
 * but those the logo and title gestures move. Any other difference counts, so a field the
 * regions come to read later is never missed.
 */
export function sameCoverForRegions(before: CoverSpread, after: CoverSpread): boolean {
  if (before === after) return true;
  const a = before as unknown as Record<string, unknown>;
  const b = after as unknown as Record<string, unknown>;
  for (const key of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (!NOT_IN_REGIONS.has(key) && a[key] !== b[key]) return false;
  }
  return true;
}
