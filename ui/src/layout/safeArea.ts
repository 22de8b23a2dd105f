// The safe area: a band inside the trim that a lab may cut into, so text and logos keep out of
// it. An optional album setting (`safeArea`, inches inside the trim); an album without it, or
// with a value out of range, uses a quarter inch.

/** Inches inside the trim, when the album says nothing. */
export const DEFAULT_SAFE_AREA = 0.25;
/** The widest band the setting takes. */
export const MAX_SAFE_AREA = 2;

/** The album's safe distance in inches. */
export function safeAreaOf(settings: { safeArea?: unknown }): number {
  const value = settings.safeArea;
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= MAX_SAFE_AREA ? value : DEFAULT_SAFE_AREA;
}

/** Edges of a rectangle: left, top, right, bottom. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Whether `inner` lies wholly inside `outer` (touching counts as inside). */
export const boxInside = (inner: Box, outer: Box): boolean =>
  inner.left >= outer.left - 1e-9 && inner.top >= outer.top - 1e-9 && inner.right <= outer.right + 1e-9 && inner.bottom <= outer.bottom + 1e-9;

/** The unit the safe distance is shown in: inches for an inch album, millimetres for a metric one. */
export type SafeAreaUnit = 'in' | 'mm';

export const safeAreaUnitOf = (unit: unknown): SafeAreaUnit => (unit === 'cm' ? 'mm' : 'in');

const MM_PER_INCH = 25.4;

/** The safe distance in its shown unit, rounded to what the field offers (0.01 in, 0.1 mm). */
export function safeAreaShown(inches: number, unit: SafeAreaUnit): number {
  return unit === 'mm' ? Math.round(inches * MM_PER_INCH * 10) / 10 : Math.round(inches * 100) / 100;
}

/**
 * A typed distance in the shown unit as inches, held to the range the setting takes; null for
 * anything that is not a number (the field then shows the album's value again).
 */
export function safeAreaFromShown(value: number, unit: SafeAreaUnit): number | null {
  if (!Number.isFinite(value)) return null;
  const inches = unit === 'mm' ? value / MM_PER_INCH : value;
  return Math.round(Math.min(MAX_SAFE_AREA, Math.max(0, inches)) * 1e6) / 1e6;
}

/** A rectangle in inches. */
export interface InchRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * The safe areas of the cover: the back and front panels, each inside its trim by the distance
 * (the spine, which wraps round the binding, has none). A distance wider than half a panel
 * leaves nothing of it.
 */
export function coverSafeAreas(panels: { backPage: InchRect; frontPage: InchRect }, inches: number): { back: InchRect | null; front: InchRect | null } {
  const inset = (r: InchRect): InchRect | null => {
    const w = r.w - 2 * inches;
    const h = r.h - 2 * inches;
    return w > 0 && h > 0 ? { x: r.x + inches, y: r.y + inches, w, h } : null;
  };
  return { back: inset(panels.backPage), front: inset(panels.frontPage) };
}
