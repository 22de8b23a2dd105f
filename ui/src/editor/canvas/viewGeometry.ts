// Screen geometry of the canvas: zoom in percent of print size, zoom about the pointer, the
// marquee, the context menu's and the action bar's placement, and panning a photo.
import type { Crop, Frame, InnerSpread, PageKey } from '../../documents/albumTypes';
import { clampCrop } from '../../layout/photoFit';
import { clamp } from '../../layout/numbers';

export const MIN_ZOOM_PERCENT = 10;
export const MAX_ZOOM_PERCENT = 300;
/** Screen pixels per inch of print. */
const SCREEN_DPI = 96;

/** Displayed zoom: z in percent of the actual print size of a page `pageWidth` inches wide. */
export function zoomPercent(z: number, pageWidth: number): number {
  return ((z * 800) / (2 * pageWidth * SCREEN_DPI)) * 100;
}

/** The zoom factor for a percentage, kept within 10 … 300 percent. */
export function zoomForPercent(percent: number, pageWidth: number): number {
  const p = clamp(percent, MIN_ZOOM_PERCENT, MAX_ZOOM_PERCENT);
  return (p / 100) * ((2 * pageWidth * SCREEN_DPI) / 800);
}

/** "Fit": the zoom that shows the spread in the workspace's inner size. */
export function fitZoom(width: number, height: number, pageHeight: number, pageWidth: number): number {
  const availableWidth = Math.max(200, width - 90);
  const availableHeight = Math.max(150, height - 90 - 56);
  const z = Math.min(availableWidth / 800, availableHeight / pageHeight);
  const fitted = clamp(z, 0.05, zoomForPercent(MAX_ZOOM_PERCENT, pageWidth));
  return Math.round(fitted * 100) / 100;
}

/** Room around the spread inside the scrolled content, in pixels. */
export const SPREAD_PADDING = 45;

/** Left (or top) of the spread in the scrolled content: centred when it fits, else padded. */
export function spreadOrigin(viewport: number, spreadSize: number, padding = SPREAD_PADDING): number {
  return Math.max(padding, (viewport - spreadSize) / 2);
}

/**
 * Scroll position after a zoom that keeps the spread point under the pointer where it is.
 * `pointer` is relative to the viewport; origins are the spread's offsets before and after.
 */
export function scrollKeepingPoint(scroll: number, pointer: number, originBefore: number, originAfter: number, zBefore: number, zAfter: number): number {
  const spreadPoint = (scroll + pointer - originBefore) / zBefore;
  return spreadPoint * zAfter + originAfter - pointer;
}

/**
 * Turns wheel deltas into zoom steps: a notch of a mouse wheel is one step, a touchpad's flood
 * of small deltas adds up to one step per `PIXELS_PER_STEP`. At most one step per event.
 */
export class WheelSteps {
  static readonly PIXELS_PER_STEP = 50;
  private sum = 0;
  /** +1 to zoom in (wheel rolled up), −1 out, 0 not yet. */
  add(deltaY: number, deltaMode: number): number {
    if (deltaMode !== 0) {
      this.sum = 0;
      return deltaY < 0 ? 1 : deltaY > 0 ? -1 : 0;
    }
    if (Math.sign(deltaY) !== Math.sign(this.sum)) this.sum = 0;
    this.sum += deltaY;
    if (Math.abs(this.sum) < WheelSteps.PIXELS_PER_STEP) return 0;
    const step = this.sum < 0 ? 1 : -1;
    this.sum = 0;
    return step;
  }
}

export interface ScreenRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A frame's drawn rectangle in spread pixels at zoom z. */
export function frameScreenRect(page: PageKey, frame: Frame, z: number, pageHeight: number): ScreenRect {
  return {
    left: ((page === 'left' ? 0 : 400) + (frame.x / 100) * 400) * z,
    top: (frame.y / 100) * pageHeight * z,
    width: (frame.w / 100) * 400 * z,
    height: (frame.h / 100) * pageHeight * z,
  };
}

/** The marquee from its anchor to the pointer, both kept inside the spread (spread pixels). */
export function marqueeRect(anchor: { x: number; y: number }, pointer: { x: number; y: number }, spreadWidth: number, spreadHeight: number): ScreenRect {
  const ax = clamp(anchor.x, 0, spreadWidth);
  const ay = clamp(anchor.y, 0, spreadHeight);
  const px = clamp(pointer.x, 0, spreadWidth);
  const py = clamp(pointer.y, 0, spreadHeight);
  return { left: Math.min(ax, px), top: Math.min(ay, py), width: Math.abs(px - ax), height: Math.abs(py - ay) };
}

export interface FrameRef {
  page: PageKey;
  id: string;
}

/** Every frame of both pages (left first) whose drawn rectangle strictly overlaps the marquee. */
export function framesInMarquee(spread: InnerSpread, marquee: ScreenRect, z: number, pageHeight: number): FrameRef[] {
  const hits: FrameRef[] = [];
  for (const page of ['left', 'right'] as const) {
    for (const frame of spread[page] ?? []) {
      const r = frameScreenRect(page, frame, z, pageHeight);
      const overlaps =
        r.left < marquee.left + marquee.width &&
        marquee.left < r.left + r.width &&
        r.top < marquee.top + marquee.height &&
        marquee.top < r.top + r.height;
      if (overlaps) hits.push({ page, id: frame.id });
    }
  }
  return hits;
}

/** Movement beyond which a press becomes a drag, in pixels. */
export const DRAG_THRESHOLD = 3;

export function movedBeyondThreshold(dx: number, dy: number): boolean {
  return Math.abs(dx) > DRAG_THRESHOLD || Math.abs(dy) > DRAG_THRESHOLD;
}

/** Context menu position: at the pointer, kept at least 8 pixels inside the window. */
export function menuPosition(x: number, y: number, menuWidth: number, menuHeight: number, windowWidth: number, windowHeight: number): { x: number; y: number } {
  const inset = 8;
  return {
    x: Math.max(inset, Math.min(x, windowWidth - inset - menuWidth)),
    y: Math.max(inset, Math.min(y, windowHeight - inset - menuHeight)),
  };
}

/** Half the action bar's width plus the room it keeps from the workspace's visible edges. */
export const ACTION_BAR_HALF = 116;
const ACTION_BAR_EDGE = 16;

/**
 * Centre x of the action bar (viewport pixels): on the frame's centre, kept 132 pixels inside
 * the visible workspace, or centred in it when that leaves no room. Its top: 16 pixels above
 * the frame when the frame's centre is in the lower half of its page, else 16 below.
 */
export function actionBarPlacement(
  frame: ScreenRect,
  visibleLeft: number,
  visibleWidth: number,
  lowerHalf: boolean,
  barHeight: number,
): { centreX: number; top: number } {
  const keep = ACTION_BAR_HALF + ACTION_BAR_EDGE;
  const low = visibleLeft + keep;
  const high = visibleLeft + visibleWidth - keep;
  const centre = frame.left + frame.width / 2;
  const centreX = low > high ? visibleLeft + visibleWidth / 2 : clamp(centre, low, high);
  const top = lowerHalf ? frame.top - ACTION_BAR_EDGE - barHeight : frame.top + frame.height + ACTION_BAR_EDGE;
  return { centreX, top };
}

/** The crop while panning: the crop at the press plus the movement in reference pixels, clamped. */
export function pannedCrop(start: Crop, movementX: number, movementY: number, z: number, frameWidth: number, frameHeight: number, aspect: number, scale: number | undefined): Crop {
  return clampCrop({ x: start.x + movementX / z, y: start.y + movementY / z }, frameWidth, frameHeight, aspect, scale);
}
