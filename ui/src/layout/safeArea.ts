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
