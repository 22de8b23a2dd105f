// What an inner spread's print bitmap holds, in pixels: page fills, frames with their clip
// radius and number, and where each photo goes. Pure, so the drawing step only paints.
import type { Frame, InnerSpread } from '../documents/albumTypes';
import { exportPixelSize, readCrop, rotationCoverFactor } from '../layout';

/** An inner spread is this many reference units wide; crops and radii are in these units. */
export const SPREAD_WIDTH_REF = 800;
export const EMPTY_FRAME_STROKE = '#dddddd';
export const EMPTY_FRAME_LINE_WIDTH = 2;

export interface PixelRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PageFill extends PixelRect {
  color: string;
}

export interface FramePlan {
  rect: PixelRect;
  /** Clip corner radius; 0 clips to the plain rectangle. */
  radius: number;
  frame: Frame;
  /** The page whose list holds the frame. */
  page: 'left' | 'right';
  /** Id of the photo, or null for an empty frame (drawn as an outline). */
  photoId: string | null;
  /** Badge number, counted across the left page then the right; null for empty frames. */
  number: number | null;
}

export interface InnerSpreadPlan {
  width: number;
  height: number;
  /** One reference unit in pixels. */
  k: number;
  fills: [PageFill, PageFill];
  frames: FramePlan[];
}

/** Where a photo of natural size iw × ih lands in its frame, in the drawing order of the canvas. */
export interface PhotoPlacement {
  /** Origin after the move: the frame centre plus the offset. */
  cx: number;
  cy: number;
  /** Degrees, clockwise on the y-down bitmap. */
  rotation: number;
  /** Scale per axis, negative when flipped. */
  sx: number;
  sy: number;
  /** Size of the image drawn centred at the origin. */
  dw: number;
  dh: number;
}

const colorOr = (value: unknown, fallback: string): string => (typeof value === 'string' && value ? value : fallback);
const numberOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

/** The clip radius of a frame: the album's radius in pixels, at most half the shorter side. */
export function frameClipRadius(cornerRadius: unknown, k: number, fw: number, fh: number): number {
  const r = Math.min(numberOr(cornerRadius, 0) * k, fw / 2, fh / 2);
  return r > 0 ? r : 0;
}

export function planInnerSpread(
  settings: { size?: string; cornerRadius?: number },
  spread: Pick<InnerSpread, 'bgLeft' | 'bgRight' | 'left' | 'right'>,
  dpi: number,
): InnerSpreadPlan {
  const { w: width, h: height } = exportPixelSize(settings, dpi);
  const k = width / SPREAD_WIDTH_REF;
  const pageWidth = width / 2;
  const fills: [PageFill, PageFill] = [
    { x: 0, y: 0, w: pageWidth, h: height, color: colorOr(spread.bgLeft, '#ffffff') },
    { x: pageWidth, y: 0, w: pageWidth, h: height, color: colorOr(spread.bgRight, '#ffffff') },
  ];
  const frames: FramePlan[] = [];
  let n = 0;
  const pages: [readonly Frame[] | undefined, number, 'left' | 'right'][] = [
    [spread.left, 0, 'left'],
    [spread.right, pageWidth, 'right'],
  ];
  for (const [list, origin, page] of pages) {
    for (const frame of list ?? []) {
      const rect = {
        x: origin + (numberOr(frame.x, 0) / 100) * pageWidth,
        y: (numberOr(frame.y, 0) / 100) * height,
        w: (numberOr(frame.w, 0) / 100) * pageWidth,
        h: (numberOr(frame.h, 0) / 100) * height,
      };
      if (!(rect.w > 0) || !(rect.h > 0)) continue;
      const photoId = frame.imageId ?? null;
      frames.push({
        rect,
        radius: frameClipRadius(settings.cornerRadius, k, rect.w, rect.h),
        frame,
        page,
        photoId,
        number: photoId ? ++n : null,
      });
    }
  }
  return { width, height, k, fills, frames };
}

/** The cover fit of an image in a frame, moved by the crop and enlarged for its rotation. */
export function placePhoto(frame: Frame, rect: PixelRect, k: number, iw: number, ih: number): PhotoPlacement {
  const a = iw / ih;
  const f = rect.w / rect.h;
  const [dw, dh] = a > f ? [rect.h * a, rect.h] : [rect.w, rect.w / a];
  const crop = readCrop(frame.crop);
  const rotation = numberOr(frame.rotation, 0);
  const s = numberOr(frame.scale, 1) * rotationCoverFactor(rotation, rect.w, rect.h);
  return {
    cx: rect.x + rect.w / 2 + crop.x * k,
    cy: rect.y + rect.h / 2 + crop.y * k,
    rotation,
    sx: frame.flipH ? -s : s,
    sy: frame.flipV ? -s : s,
    dw,
    dh,
  };
}

/** Pixels of the photo that the frame shows across (|scale| × drawn size), for sizing decodes. */
export function placedPixelSize(placement: PhotoPlacement): { w: number; h: number } {
  return { w: Math.abs(placement.sx) * placement.dw, h: Math.abs(placement.sy) * placement.dh };
}
