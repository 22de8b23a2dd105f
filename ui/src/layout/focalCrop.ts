// First crops that keep the subject: when a photo first lands in a frame of another shape, its
// offset centres the photo's focal point (found natively from its rendition) instead of its
// geometric centre, as far as the photo still covers the frame. The result is an ordinary crop.
import type { Crop, Frame, InnerSpread, PhotoRecord } from '../documents/albumTypes';
import { clampCrop } from './photoFit';
import { PAGE_WIDTH_REF, pageHeightRef } from './size';

export type Focus = { x: number; y: number };

const usable = (focus: Focus | null | undefined): focus is Focus =>
  !!focus && Number.isFinite(focus.x) && Number.isFinite(focus.y) && focus.x >= 0 && focus.x <= 1 && focus.y >= 0 && focus.y <= 1;

/**
 * The offset (reference pixels, image moved right and down when positive) that brings `focus`
 * as near the frame's centre as the covering photo allows; {0, 0} without a usable focus.
 */
export function focalCrop(focus: Focus | null | undefined, frameWidth: number, frameHeight: number, aspect: number, scale = 1): Crop {
  if (!usable(focus) || !(frameWidth > 0) || !(frameHeight > 0) || !(aspect > 0)) return { x: 0, y: 0 };
  const s = Math.max(1, scale);
  const coversByHeight = aspect > frameWidth / frameHeight;
  const imageWidth = coversByHeight ? frameHeight * s * aspect : frameWidth * s;
  const imageHeight = coversByHeight ? frameHeight * s : (frameWidth * s) / aspect;
  return clampCrop({ x: (0.5 - focus.x) * imageWidth, y: (0.5 - focus.y) * imageHeight }, frameWidth, frameHeight, aspect, s);
}

const centred = (crop: Crop | undefined) => !crop || (crop.x === 0 && crop.y === 0);

/**
 * The frames with focal first crops for photos that have a focus; frames already panned, empty
 * or of photos without a focus are returned as they are.
 */
export function framesWithFocalCrops(frames: readonly Frame[], pageHeight: number, photoOf: (id: string) => PhotoRecord | undefined): Frame[] {
  return frames.map((frame) => {
    if (!frame.imageId || !centred(frame.crop)) return frame;
    const photo = photoOf(frame.imageId);
    if (!photo || !usable(photo.focus)) return frame;
    const crop = focalCrop(photo.focus, (frame.w / 100) * PAGE_WIDTH_REF, (frame.h / 100) * pageHeight, photo.aspectRatio, frame.scale ?? 1);
    return crop.x === 0 && crop.y === 0 ? frame : { ...frame, crop };
  });
}

/** The pages of a spread whose frames were just made (both, or only `page`), with focal first crops. */
export function spreadWithFocalCrops<S extends InnerSpread>(spread: S, size: string, photos: readonly PhotoRecord[], page?: 'left' | 'right'): S {
  if (!photos.some((photo) => usable(photo.focus))) return spread;
  const byId = new Map(photos.map((photo) => [photo.id, photo]));
  const height = pageHeightRef(size);
  const photoOf = (id: string) => byId.get(id);
  const fresh = (key: 'left' | 'right') => (page === undefined || page === key ? framesWithFocalCrops(spread[key], height, photoOf) : spread[key]);
  return { ...spread, left: fresh('left'), right: fresh('right') };
}
