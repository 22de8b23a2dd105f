// Which placed photos will print soft: the effective resolution of each frame's photo (its cover
// fit, zoom and the extra zoom a rotation needs) and of the cover's photos over the regions they
// cover, graded against the two print thresholds, and gathered per spread for the canvas and
// cover badges, the strip dots and the pre-flight.
import type { AlbumDocument, CoverSpread, Frame, PageKey, PhotoRecord } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { coverGeometry } from './coverGeometry';
import { effectiveDpi, type PixelSize } from './effectiveDpi';
import { finiteOr } from './numbers';
import { coverImageBox, rotationCoverFactor } from './photoFit';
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

export type CoverSide = 'front' | 'back';

/** Where a photo sits: a page of an inner spread, or a side of the cover. */
export type PhotoPlace = PageKey | CoverSide;

/** The badge key of a cover photo (inner frames' ids start "l-", "r-" or "slot-"). */
export const coverFrameId = (side: CoverSide): string => `cover-${side}`;

/**
 * The region a cover photo covers, in inches of the cover sheet: the back with its turn-in; the
 * front with its turn-in, and the spine too when the front photo wraps round it.
 */
export function coverPhotoRegion(size: unknown, cover: Pick<CoverSpread, 'spineWidth' | 'spineMode'>, side: CoverSide) {
  const g = coverGeometry(size, cover.spineWidth);
  if (side === 'back') return g.back;
  return (cover.spineMode ?? 'front') === 'front' ? { x: g.spineRect.x, y: 0, w: g.W - g.spineRect.x, h: g.H } : g.front;
}

/** Effective DPI of a cover photo over its region; null when a size is unknown. */
export function coverPhotoDpi(size: unknown, cover: CoverSpread, side: CoverSide, pixels: PixelSize | null): number | null {
  if (!pixels || !(pixels.width > 0) || !(pixels.height > 0)) return null;
  const region = coverPhotoRegion(size, cover, side);
  const drawn = coverImageBox(
    { rw: region.w, rh: region.h },
    pixels.width / pixels.height,
    side === 'back' ? cover.backScale : cover.frontScale,
    null,
    side === 'back' ? cover.backRotation : cover.frontRotation,
  );
  return drawn.iw > 0 ? pixels.width / drawn.iw : null;
}

/** The cover's photos by side: the back only when it shows a photo. */
export function coverPhotoIds(cover: CoverSpread): { side: CoverSide; photoId: string }[] {
  const out: { side: CoverSide; photoId: string }[] = [];
  if (cover.backMode !== 'color' && cover.backImageId) out.push({ side: 'back', photoId: cover.backImageId });
  if (cover.frontImageId) out.push({ side: 'front', photoId: cover.frontImageId });
  return out;
}

export interface FrameResolution {
  spreadId: string;
  page: PhotoPlace;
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

/** Every frame of the album, and cover photo, that prints under the soft threshold, in album order. */
export function lowResolutionFrames(document: AlbumDocument, pixelsOf: PixelsOf): FrameResolution[] {
  const page = parseSize(document.settings.size);
  const photos = new Map(document.photos.map((photo) => [photo.id, photo]));
  const out: FrameResolution[] = [];
  const note = (spreadId: string, place: PhotoPlace, frameId: string, photoId: string, dpi: number | null) => {
    const level = dpiLevel(dpi);
    if (dpi !== null && level) out.push({ spreadId, page: place, frameId, photoId, dpi, level });
  };
  for (const spread of document.spreads) {
    if (isCoverSpread(spread)) {
      for (const { side, photoId } of coverPhotoIds(spread)) {
        const photo = photos.get(photoId);
        if (photo) note(spread.id, side, coverFrameId(side), photo.id, coverPhotoDpi(document.settings.size, spread, side, printPixels(photo, pixelsOf(photo))));
      }
      continue;
    }
    for (const side of ['left', 'right'] as PageKey[]) {
      for (const frame of spread[side] ?? []) {
        const photo = frame.imageId ? photos.get(frame.imageId) : undefined;
        if (photo) note(spread.id, side, frame.id, photo.id, frameDpi(frame, page, printPixels(photo, pixelsOf(photo))));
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
