// How a photo covers its frame (or a cover region): the crop limits and the
// extra zoom that keeps a rotated photo covering its frame.
import { clamp, finiteOr, positiveOr } from './numbers';
import { PAGE_WIDTH_REF } from './size';
import type { Crop, FrameLike } from './types';

const radians = (degrees: number): number => (degrees * Math.PI) / 180;

/** A crop offset with non-numeric parts read as 0 (a missing crop is {0, 0}). */
export function readCrop(crop: Partial<Crop> | null | undefined): Crop {
  return { x: finiteOr(crop?.x, 0), y: finiteOr(crop?.y, 0) };
}

/** An image aspect, 1 when missing or not a number. */
const readAspect = (aspect: unknown): number =>
  typeof aspect === 'number' && !Number.isNaN(aspect) ? aspect : 1;

/**
 * The crop limited so that, at the frame's scale and without rotation, the
 * photo still covers the frame. Sizes in reference pixels.
 */
export function clampCrop(
  crop: Partial<Crop> | null | undefined,
  frameWidth: number,
  frameHeight: number,
  aspect?: number | null,
  scale?: number | null,
): Crop {
  const offset = readCrop(crop);
  const a = readAspect(aspect);
  if (!(frameWidth > 0) || !(frameHeight > 0) || !(a > 0)) return offset;
  const s = Math.max(1, finiteOr(scale, 1));
  let imageWidth: number;
  let imageHeight: number;
  if (a > frameWidth / frameHeight) {
    imageHeight = frameHeight * s;
    imageWidth = imageHeight * a;
  } else {
    imageWidth = frameWidth * s;
    imageHeight = imageWidth / a;
  }
  const limitX = Math.max(0, (imageWidth - frameWidth) / 2);
  const limitY = Math.max(0, (imageHeight - frameHeight) / 2);
  return {
    x: limitX === 0 ? 0 : clamp(offset.x, -limitX, limitX),
    y: limitY === 0 ? 0 : clamp(offset.y, -limitY, limitY),
  };
}

/** Extra zoom that keeps a photo rotated by `angle` degrees covering its frame. */
export function rotationCoverFactor(angle: number | null | undefined, frameWidth: number, frameHeight: number): number {
  const degrees = finiteOr(angle, 0);
  if (degrees === 0 || !(frameWidth > 0) || !(frameHeight > 0)) return 1;
  const theta = radians(degrees);
  const longOverShort = Math.max(frameWidth, frameHeight) / Math.min(frameWidth, frameHeight);
  return Math.abs(Math.cos(theta)) + longOverShort * Math.abs(Math.sin(theta));
}

export interface CoverImageBox {
  iw: number;
  ih: number;
  crop: Crop;
}

/**
 * Size and clamped offset of a photo in a cover region of rw × rh (inches), so
 * that it covers the region at any rotation. The offset is clamped along the
 * image's own axes and turned back into the region's.
 */
export function coverImageBox(
  region: { rw: number; rh: number },
  aspect: number | null | undefined,
  scale: number | null | undefined,
  crop: Partial<Crop> | null | undefined,
  rotation: number | null | undefined,
): CoverImageBox {
  const theta = radians(finiteOr(rotation, 0));
  const c = Math.cos(theta);
  const n = Math.sin(theta);
  const { rw, rh } = region;
  const boundsWidth = Math.abs(c) * rw + Math.abs(n) * rh;
  const boundsHeight = Math.abs(n) * rw + Math.abs(c) * rh;
  const a = typeof aspect === 'number' && aspect > 0 && Number.isFinite(aspect) ? aspect : 1;
  const ih = Math.max(boundsHeight, boundsWidth / a) * Math.max(1, finiteOr(scale, 1));
  const iw = ih * a;
  const limitX = Math.max(0, (iw - boundsWidth) / 2);
  const limitY = Math.max(0, (ih - boundsHeight) / 2);
  const offset = readCrop(crop);
  const u = clamp(c * offset.x + n * offset.y, -limitX, limitX);
  const v = clamp(-n * offset.x + c * offset.y, -limitY, limitY);
  return { iw, ih, crop: { x: c * u - n * v, y: n * u + c * v } };
}

/**
 * A frame's crop limited again to the frame as it is now: its size (percent of a page whose height
 * is `pageHeightRef`), its photo's shape (`aspect`, width ÷ height; the caller looks the photo up)
 * and its scale. Every edit that changes one of these calls it.
 */
export function frameCrop(frame: FrameLike, pageHeightRef: number, aspect: number | null | undefined): Crop {
  return clampCrop(
    frame.crop,
    (frame.w / 100) * PAGE_WIDTH_REF,
    (frame.h / 100) * pageHeightRef,
    positiveOr(aspect, 1),
    finiteOr(frame.scale, 1),
  );
}
