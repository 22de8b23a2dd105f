// Laying margins and gaps over gap-free layouts, recovering the gap-free layout
// of a spaced page, and re-fitting a spread when the spacing changes.
import { positiveOr, round1 } from './numbers';
import { isSpanningSpread } from '../documents/albumRules';
import { frameIdForPage } from '../documents/identifiers';
import { frameCrop } from './photoFit';
import { PAGE_WIDTH_REF, spacingValue } from './size';
import type { FrameLike, Rect, SpacingRecord, SpreadLike } from './types';

/** Edges this close to a layout's outside are outer edges: they meet the margin, not a gap. */
const OUTER_EDGE = 0.01;

interface Band {
  /** Extent of the unit layout: 100 for a page, 200 across a spread. */
  extent: number;
  margin: number;
  halfGap: number;
}

/** Maps one axis of a unit-layout frame into the spaced page: [start, size], rounded. */
function spaceAxis(start: number, size: number, band: Band): [number, number] {
  const content = band.extent - 2 * band.margin;
  let low = band.margin + (start / band.extent) * content;
  let high = band.margin + ((start + size) / band.extent) * content;
  if (!(start <= OUTER_EDGE)) low += band.halfGap;
  if (!(start + size >= band.extent - OUTER_EDGE)) high -= band.halfGap;
  return [round1(low), Math.max(1, round1(high - low))];
}

function spaceFrames<F extends Rect>(frames: readonly F[], horizontal: Band, vertical: Band): F[] {
  return frames.map((frame) => {
    const [x, w] = spaceAxis(frame.x, frame.w, horizontal);
    const [y, h] = spaceAxis(frame.y, frame.h, vertical);
    return { ...frame, x, y, w, h };
  });
}

/** Frames of one page with the margins and gaps of the spacing record applied. */
export function applySpacing<F extends Rect>(frames: readonly F[], spacing: SpacingRecord): F[] {
  return spaceFrames(
    frames,
    { extent: 100, margin: spacingValue(spacing, 'mX'), halfGap: spacingValue(spacing, 'gX') },
    { extent: 100, margin: spacingValue(spacing, 'mY'), halfGap: spacingValue(spacing, 'gY') },
  );
}

/**
 * Means of the clusters of sorted values; a value joins the last cluster when
 * within `tolerance` of its mean. Equal values count once: otherwise a gutter
 * side shared by two frames pulls the gutter towards itself and every re-fit
 * ("Even Out Gaps", each keyboard step of a spacing slider) moves it further.
 */
function clusterMeans(values: readonly number[], tolerance: number): number[] {
  const sorted = [...new Set(values)].sort((p, q) => p - q);
  const means: number[] = [];
  let sum = 0;
  let count = 0;
  for (const value of sorted) {
    if (count > 0 && value - means[means.length - 1] <= tolerance) {
      sum += value;
      count += 1;
      means[means.length - 1] = sum / count;
    } else {
      sum = value;
      count = 1;
      means.push(value);
    }
  }
  return means;
}

/** The nearest cluster mean; the smaller one on a tie. */
function snap(value: number, means: readonly number[]): number {
  let best = means[0];
  for (const mean of means) if (Math.abs(value - mean) < Math.abs(value - best)) best = mean;
  return best;
}

function normaliseTo<F extends Rect>(frames: readonly F[], tolX: number, tolY: number, width: number): F[] {
  if (frames.length === 0) return [];
  const xMeans = clusterMeans(frames.flatMap((f) => [f.x, f.x + f.w]), tolX);
  const yMeans = clusterMeans(frames.flatMap((f) => [f.y, f.y + f.h]), tolY);
  const snapped = frames.map((frame) => {
    const left = snap(frame.x, xMeans);
    const top = snap(frame.y, yMeans);
    const w = Math.max(1, snap(frame.x + frame.w, xMeans) - left);
    const h = Math.max(1, snap(frame.y + frame.h, yMeans) - top);
    return { frame, left, top, w, h };
  });
  const minX = Math.min(...snapped.map((s) => s.left));
  const minY = Math.min(...snapped.map((s) => s.top));
  const spanX = Math.max(...snapped.map((s) => s.left + s.w)) - minX || 1;
  const spanY = Math.max(...snapped.map((s) => s.top + s.h)) - minY || 1;
  return snapped.map(({ frame, left, top, w, h }) => ({
    ...frame,
    x: ((left - minX) / spanX) * width,
    y: ((top - minY) / spanY) * 100,
    w: (w / spanX) * width,
    h: (h / spanY) * 100,
  }));
}

/**
 * The unit layout a spaced page came from: edges within the tolerances (percent)
 * close up, so gutters vanish, and the result is stretched to fill 0 … 100.
 */
export function normaliseFrames<F extends Rect>(frames: readonly F[], tolX: number, tolY: number): F[] {
  return normaliseTo(frames, tolX, tolY, 100);
}

// ---- Re-fitting a spread -------------------------------------------------------

const hasPhoto = (frame: FrameLike): boolean => frame.imageId != null;

/** Width ÷ height of a photo by id; unknown ids read as square. */
export type AspectOf = (photoId: string) => number | null | undefined;

/** The normalised layout a spacing drag re-fits from, so every step starts from the same numbers. */
export type SpacingSnapshot<F extends FrameLike = FrameLike> =
  | { kind: 'crossing'; layout: F[] }
  | { kind: 'pages'; left: F[]; right: F[] };

const tolerances = (spacing: SpacingRecord): [number, number] => [
  2 * spacingValue(spacing, 'gX') + 5,
  2 * spacingValue(spacing, 'gY') + 5,
];

/** Photo frames of both pages in one space 0 … 200 wide, normalised across the spread. */
function crossingLayout<F extends FrameLike>(spread: SpreadLike<F>, spacing: SpacingRecord): F[] {
  const frames = [
    ...(spread.left ?? []).filter(hasPhoto),
    ...(spread.right ?? []).filter(hasPhoto).map((f) => ({ ...f, x: f.x + 100 })),
  ];
  const [tolX, tolY] = tolerances(spacing);
  return normaliseTo(frames, tolX, tolY, 200);
}

/** A page's layout: its photo frames (all frames when none holds a photo), normalised. */
function pageLayout<F extends FrameLike>(frames: readonly F[] | undefined, spacing: SpacingRecord): F[] {
  if (!frames || frames.length === 0) return [];
  const withPhotos = frames.filter(hasPhoto);
  const [tolX, tolY] = tolerances(spacing);
  return normaliseFrames(withPhotos.length > 0 ? withPhotos : frames, tolX, tolY);
}

/** The snapshot taken when a spacing slider is pressed; none for the cover. */
export function spacingSnapshot<F extends FrameLike>(
  spread: SpreadLike<F>,
  spacing: SpacingRecord,
): SpacingSnapshot<F> | null {
  if (spread.isCover === true) return null;
  if (isSpanningSpread(spread)) return { kind: 'crossing', layout: crossingLayout(spread, spacing) };
  return { kind: 'pages', left: pageLayout(spread.left, spacing), right: pageLayout(spread.right, spacing) };
}

/** Gives an "l-" or "r-" frame id the prefix of the page it now stands on. */
function idForPage(id: unknown, page: 'left' | 'right'): unknown {
  return typeof id === 'string' ? frameIdForPage(id, page) : id;
}

/** Spaces a unified 0 … 200 layout across the spread and deals its frames out to the pages. */
function spaceAcrossSpread<F extends FrameLike>(layout: readonly F[], spacing: SpacingRecord): { left: F[]; right: F[] } {
  const spaced = spaceFrames(
    layout,
    { extent: 200, margin: spacingValue(spacing, 'mX'), halfGap: spacingValue(spacing, 'gX') },
    { extent: 100, margin: spacingValue(spacing, 'mY'), halfGap: spacingValue(spacing, 'gY') },
  );
  const left: F[] = [];
  const right: F[] = [];
  for (const frame of spaced) {
    if (frame.x + frame.w / 2 < 100) {
      left.push({ ...frame, id: idForPage(frame.id, 'left') });
    } else {
      // Re-rounded so the page-relative x stays a clean tenth.
      right.push({ ...frame, x: round1(frame.x - 100), id: idForPage(frame.id, 'right') });
    }
  }
  return { left, right };
}

/** Crops limited again to the frames' new sizes. */
function clampCrops<F extends FrameLike>(frames: readonly F[], pageHeightRef: number, aspectOf: AspectOf): F[] {
  return frames.map((frame) => {
    if (frame.imageId == null) return frame;
    return { ...frame, crop: frameCrop(frame, pageHeightRef, aspectOf(frame.imageId)) };
  });
}

/**
 * The spread re-spaced with the spacing record without changing its layout.
 * With a snapshot (taken when a spacing slider was pressed) the layout comes
 * from the snapshot, so repeated re-fits never accumulate rounding.
 */
export function refitSpacing<S extends SpreadLike>(
  spread: S,
  spacing: SpacingRecord,
  aspectOf: AspectOf,
  snapshot?: SpacingSnapshot | null,
): S {
  if (spread.isCover === true) return spread;
  type F = NonNullable<S['left']>[number];
  const crossing = snapshot ? snapshot.kind === 'crossing' : isSpanningSpread(spread);
  let left: F[];
  let right: F[];
  if (crossing) {
    const layout = (snapshot?.kind === 'crossing' ? snapshot.layout : crossingLayout(spread, spacing)) as F[];
    if (layout.length === 0) return spread;
    ({ left, right } = spaceAcrossSpread(layout, spacing));
  } else {
    const pages = snapshot?.kind === 'pages' ? snapshot : undefined;
    left = applySpacing((pages ? pages.left : pageLayout(spread.left, spacing)) as F[], spacing);
    right = applySpacing((pages ? pages.right : pageLayout(spread.right, spacing)) as F[], spacing);
  }
  const pageHeightRef = PAGE_WIDTH_REF / positiveOr(spacing.pageRatio, 1);
  return { ...spread, left: clampCrops(left, pageHeightRef, aspectOf), right: clampCrops(right, pageHeightRef, aspectOf) };
}
