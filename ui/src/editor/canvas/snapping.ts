// Snap targets and snapping of frame edges and centres. All values are percent of a page
// (x of its width, y of its height); targets on the other page are shifted by 100.
import type { Frame, InnerSpread, PageKey } from '../../documents/albumTypes';

/** A value closer than this to a target snaps to it. */
export const SNAP_DISTANCE = 1.4;
// Values are held to one decimal, so 51.4 − 50 must count as 1.4 although it is 1.3999…98.
const SNAP_LIMIT = SNAP_DISTANCE - 1e-9;

export interface Spacing {
  /** Margins and full gaps in percent of the page. */
  mX: number;
  mY: number;
  gapX: number;
  gapY: number;
}

export interface SnapTargets {
  horizontal: number[];
  vertical: number[];
}

/** A snapped value's guide: a vertical line at a horizontal target, a horizontal one at a vertical target. */
export interface Guide {
  axis: 'x' | 'y';
  at: number;
}

export function spacingOf(settings: { margin: number; gap: number }, pageHeight: number): Spacing {
  const margin = Number.isFinite(settings.margin) ? settings.margin : 0;
  const gap = Number.isFinite(settings.gap) ? settings.gap : 0;
  return {
    mX: (margin / 400) * 100,
    mY: (margin / pageHeight) * 100,
    gapX: (gap / 400) * 100,
    gapY: (gap / pageHeight) * 100,
  };
}

function pageTargets(frames: readonly Frame[], skip: ReadonlySet<string>, spacing: Spacing): SnapTargets {
  const horizontal = [0, 50, 100, spacing.mX, 100 - spacing.mX];
  const vertical = [0, 50, 100, spacing.mY, 100 - spacing.mY];
  for (const frame of frames) {
    if (skip.has(frame.id)) continue;
    horizontal.push(frame.x, frame.x + frame.w, frame.x + frame.w / 2, frame.x + frame.w + spacing.gapX, frame.x - spacing.gapX);
    vertical.push(frame.y, frame.y + frame.h, frame.y + frame.h / 2, frame.y + frame.h + spacing.gapY, frame.y - spacing.gapY);
  }
  return { horizontal, vertical };
}

/** Targets for a frame on `page`: its own page's, then the other page's shifted into its coordinates. */
export function snapTargets(spread: InnerSpread, page: PageKey, skip: ReadonlySet<string>, spacing: Spacing): SnapTargets {
  const other: PageKey = page === 'left' ? 'right' : 'left';
  const own = pageTargets(spread[page] ?? [], skip, spacing);
  const far = pageTargets(spread[other] ?? [], skip, spacing);
  const shift = page === 'left' ? 100 : -100;
  return {
    horizontal: [...own.horizontal, ...far.horizontal.map((value) => value + shift)],
    vertical: [...own.vertical, ...far.vertical],
  };
}

/** The closest target within the snap distance (the earliest on ties), or null. */
export function snapValue(value: number, targets: readonly number[]): number | null {
  let best: number | null = null;
  let bestDistance = SNAP_LIMIT;
  for (const target of targets) {
    const distance = Math.abs(target - value);
    if (distance < bestDistance) {
      best = target;
      bestDistance = distance;
    }
  }
  return best;
}

/** Shift that snaps the closest of the candidates to a target, with the target; none: null. */
export function snapShift(candidates: readonly number[], targets: readonly number[]): { shift: number; at: number } | null {
  let best: { shift: number; at: number } | null = null;
  let bestDistance = SNAP_LIMIT;
  for (const candidate of candidates) {
    for (const target of targets) {
      const distance = Math.abs(target - candidate);
      if (distance < bestDistance) {
        best = { shift: target - candidate, at: target };
        bestDistance = distance;
      }
    }
  }
  return best;
}

/** Snap of a moving rectangle: the shift on each axis and the guides that show. */
export function snapRectangle(
  rect: { x: number; y: number; w: number; h: number },
  targets: SnapTargets,
): { dx: number; dy: number; guides: Guide[] } {
  const horizontal = snapShift([rect.x, rect.x + rect.w, rect.x + rect.w / 2], targets.horizontal);
  const vertical = snapShift([rect.y, rect.y + rect.h, rect.y + rect.h / 2], targets.vertical);
  const guides: Guide[] = [];
  if (horizontal) guides.push({ axis: 'x', at: horizontal.at });
  if (vertical) guides.push({ axis: 'y', at: vertical.at });
  return { dx: horizontal?.shift ?? 0, dy: vertical?.shift ?? 0, guides };
}
