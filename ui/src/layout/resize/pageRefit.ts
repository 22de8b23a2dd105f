// One page's frames re-fitted to a new page shape. The layout engine arranges the page afresh
// from the same photos in the same reading order, so the page keeps its frame count and story;
// each frame keeps its record (id, photo, zoom, turn) and its crop stays centred on the same
// point of its photo.
import type { Frame } from '../../documents/albumTypes';
import { clampCrop, readCrop, rotationCoverFactor } from '../photoFit';
import { finiteOr, positiveOr } from '../numbers';
import { arrangePage } from '../smartLayouts';
import { PAGE_WIDTH_REF, parseSize, spacingFromSettings, type PageSize } from '../size';
import type { LayoutSettings, PlacedFrame, Rect } from '../types';
import { arrangementPattern, readingOrder } from './readingOrder';

/** Width ÷ height of a photo by id; undefined when unknown. */
export type AspectOf = (photoId: string) => number | undefined;

export interface PageRefit {
  frames: Frame[];
  /** The frames stand to each other differently than before (not just in new proportions). */
  changedShape: boolean;
}

/** Page ratios closer than this are the same shape. */
const SAME_RATIO = 1e-9;

export function sameAspect(a: PageSize, b: PageSize): boolean {
  return Math.abs(a.width / a.height - b.width / b.height) < SAME_RATIO;
}

/** The photo's drawn width in reference pixels in a frame of fw × fh (cover fit, zoom, turn). */
function drawnWidth(fw: number, fh: number, aspect: number, frame: Frame): number {
  const fit = aspect > fw / fh ? fh * aspect : fw;
  return fit * Math.max(1, finiteOr(frame.scale, 1)) * rotationCoverFactor(frame.rotation, fw, fh);
}

/**
 * A frame's crop for a new frame size, centred on the same point of the photo: the offset keeps
 * its share of the drawn photo, then is limited so the photo still covers the frame.
 */
export function recentredCrop(
  frame: Frame,
  before: { width: number; height: number },
  after: { width: number; height: number },
  aspect: number,
): { x: number; y: number } {
  const crop = readCrop(frame.crop);
  const drawnBefore = drawnWidth(before.width, before.height, aspect, frame);
  const drawnAfter = drawnWidth(after.width, after.height, aspect, frame);
  const k = drawnBefore > 0 ? drawnAfter / drawnBefore : 1;
  return clampCrop({ x: crop.x * k, y: crop.y * k }, after.width, after.height, aspect, finiteOr(frame.scale, 1));
}

/** A frame's size in reference pixels on a page of the given size. */
export function frameRefSize(rect: Rect, size: PageSize): { width: number; height: number } {
  const heightRef = (PAGE_WIDTH_REF * size.height) / size.width;
  return { width: (rect.w / 100) * PAGE_WIDTH_REF, height: (rect.h / 100) * heightRef };
}

const withinPage = (frame: Rect): boolean => frame.x >= -1e-6 && frame.y >= -1e-6 && frame.x + frame.w <= 100 + 1e-6 && frame.y + frame.h <= 100 + 1e-6;

/** The best arrangement whose frames read in the photos' order, else the best one. */
function bestInOrder(candidates: readonly PlacedFrame[][], count: number): PlacedFrame[] | null {
  const usable = candidates.filter((frames) => frames.length === count);
  const inOrder = usable.find((frames) => readingOrder(frames).every((index, position) => frames[index].photoIndex === position));
  return inOrder ?? usable[0] ?? null;
}

/**
 * The page's frames for the new size. `before` is the old page size; `settings` the album's new
 * size with its margin and gap (reference pixels, kept as they were).
 */
export function refitPage(frames: readonly Frame[], before: PageSize, settings: LayoutSettings, aspectOf: AspectOf): PageRefit {
  const after = parseSize(settings.size);
  if (frames.length === 0 || sameAspect(before, after)) return { frames: frames as Frame[], changedShape: false };
  const aspectFor = (frame: Frame): number => {
    const known = frame.imageId ? aspectOf(frame.imageId) : undefined;
    if (known !== undefined) return positiveOr(known, 1);
    // An empty frame is laid out in the shape it has now.
    const size = frameRefSize(frame, before);
    return positiveOr(size.width / size.height, 1);
  };
  const recrop = (frame: Frame, rect: Rect): Frame => ({
    ...frame,
    ...rect,
    crop: recentredCrop(frame, frameRefSize(frame, before), frameRefSize(rect, after), aspectFor(frame)),
  });

  // A frame reaching across the gutter belongs to the whole spread: its page keeps the places.
  if (!frames.every(withinPage)) return { frames: frames.map((frame) => recrop(frame, frame)), changedShape: false };

  const order = readingOrder(frames);
  const photos = order.map((index) => ({ aspectRatio: aspectFor(frames[index]) }));
  const arranged = bestInOrder(arrangePage(photos, { size: settings.size, spacing: spacingFromSettings(settings) }), frames.length);
  if (!arranged) return { frames: frames.map((frame) => recrop(frame, frame)), changedShape: false };

  const next = frames.slice();
  for (const placed of arranged) {
    const index = order[placed.photoIndex];
    next[index] = recrop(frames[index], { x: placed.x, y: placed.y, w: placed.w, h: placed.h });
  }
  return { frames: next, changedShape: arrangementPattern(frames) !== arrangementPattern(next) };
}
