// Which placed photos will print soft: the effective resolution of each frame's photo (its cover
// fit, zoom and the extra zoom a rotation needs), graded against the two print thresholds, and
// the album's frames gathered per spread for the canvas badges, the strip dots and the pre-flight.
import type { AlbumDocument, Frame, PageKey, PhotoRecord } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { effectiveDpi, type PixelSize } from './effectiveDpi';
import { finiteOr } from './numbers';
import { rotationCoverFactor } from './photoFit';
import { parseSize, type PageSize } from './size';

/** Under this a frame is marked amber. */
export const SOFT_DPI = 200;
/** Under this a frame is marked red. */
export const POOR_DPI = 150;

export type DpiLevel = 'soft' | 'poor';

/** The grade of a resolution; null when it prints sharply or is unknown. */
export function dpiLevel(dpi: number | null): DpiLevel | null {
  if (dpi === null || !Number.isFinite(dpi)) return null;
  if (dpi < POOR_DPI) return 'poor';
  if (dpi < SOFT_DPI) return 'soft';
  return null;
}

/** The badge's tooltip. */
export const dpiTooltip = (dpi: number): string => `Prints at ${Math.round(dpi)} DPI at this size`;

/**
 * Pixels a photo prints from, upright: its original's when known, else the image it has (display
 * image or thumbnail). A size that lies the other way round from the photo's displayed shape is
 * an original read before its orientation was applied, so it is turned.
 */
export function printPixels(photo: Pick<PhotoRecord, 'aspectRatio'>, pixels: PixelSize | null | undefined): PixelSize | null {
  if (!pixels || !(pixels.width > 0) || !(pixels.height > 0)) return null;
  const aspect = finiteOr(photo.aspectRatio, 1);
  const turned = (aspect > 1 && pixels.width < pixels.height) || (aspect < 1 && pixels.width > pixels.height);
  return turned ? { width: pixels.height, height: pixels.width } : { width: pixels.width, height: pixels.height };
}

/** Effective DPI of a frame's photo on a page of `page` inches; null when a size is unknown. */
export function frameDpi(frame: Pick<Frame, 'w' | 'h' | 'scale' | 'rotation'>, page: PageSize, pixels: PixelSize | null): number | null {
  const inches = { width: (frame.w / 100) * page.width, height: (frame.h / 100) * page.height };
  // Rotation needs only the frame's shape, so inches stand in for reference pixels.
  const zoom = Math.max(1, finiteOr(frame.scale, 1)) * rotationCoverFactor(frame.rotation, inches.width, inches.height);
  return effectiveDpi(pixels, inches, zoom);
}

export interface FrameResolution {
  spreadId: string;
  page: PageKey;
  frameId: string;
  photoId: string;
  dpi: number;
  level: DpiLevel;
}

export interface EmptyFrame {
  spreadId: string;
  page: PageKey;
  frameId: string;
}

/** Pixels of a photo by its record; null when unknown. */
export type PixelsOf = (photo: PhotoRecord) => PixelSize | null;

/** Every frame of the album whose photo prints under the soft threshold, in album order. */
export function lowResolutionFrames(document: AlbumDocument, pixelsOf: PixelsOf): FrameResolution[] {
  const page = parseSize(document.settings.size);
  const photos = new Map(document.photos.map((photo) => [photo.id, photo]));
  const out: FrameResolution[] = [];
  for (const spread of document.spreads) {
    if (isCoverSpread(spread)) continue;
    for (const side of ['left', 'right'] as PageKey[]) {
      for (const frame of spread[side] ?? []) {
        const photo = frame.imageId ? photos.get(frame.imageId) : undefined;
        if (!photo) continue;
        const dpi = frameDpi(frame, page, printPixels(photo, pixelsOf(photo)));
        const level = dpiLevel(dpi);
        if (dpi !== null && level) out.push({ spreadId: spread.id, page: side, frameId: frame.id, photoId: photo.id, dpi, level });
      }
    }
  }
  return out;
}

/** Frames with no photo (or a photo no longer in the album), in album order. */
export function emptyFrames(document: AlbumDocument): EmptyFrame[] {
  const photos = new Set(document.photos.map((photo) => photo.id));
  const out: EmptyFrame[] = [];
  for (const spread of document.spreads) {
    if (isCoverSpread(spread)) continue;
    for (const side of ['left', 'right'] as PageKey[]) {
      for (const frame of spread[side] ?? []) {
        if (!frame.imageId || !photos.has(frame.imageId)) out.push({ spreadId: spread.id, page: side, frameId: frame.id });
      }
    }
  }
  return out;
}
