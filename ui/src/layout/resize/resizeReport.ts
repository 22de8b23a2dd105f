// What a size change did that the photographer should look at: pages whose frames now stand
// differently, photos that print under 200 DPI at their new frame size, and cover text that
// fitted its panel before and no longer does.
import type { AlbumDocument, CoverSpread, Frame, PageKey, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { coverGeometry, type CoverGeometry } from '../coverGeometry';
import { effectiveDpi, MIN_PRINT_DPI, type PixelSize } from '../effectiveDpi';
import { finiteOr } from '../numbers';
import { parseSize } from '../size';
import type { PageRef } from './albumRefit';
import { arrangementPattern } from './readingOrder';
import { coverPhotoRegion } from './coverRefit';

/** Original pixel size of a photo by id, null when unknown. */
export type PixelSizeOf = (photoId: string) => PixelSize | null;

/** Width of a cover text line drawn at `size` (any unit; the width comes back in it), letter spacing included. */
export type MeasureCoverText = (text: string, size: number, cover: CoverSpread) => number;

export interface SoftPhoto {
  photoId: string;
  name: string;
  /** "Spread 2, right page" or "Cover front". */
  place: string;
  dpi: number;
}

export interface ResizeReport {
  reshapedPages: string[];
  softPhotos: SoftPhoto[];
  /** Cover lines that fitted and no longer do. */
  overflowingText: string[];
}

/** "Spread n" as the strip numbers spreads (the cover comes first, unnumbered). */
export function spreadName(spreads: readonly Spread[], spreadId: string): string {
  const index = spreads.findIndex((spread) => spread.id === spreadId);
  return `Spread ${isCoverSpread(spreads[0]) ? index : index + 1}`;
}

export const pageName = (spreads: readonly Spread[], ref: PageRef): string => `${spreadName(spreads, ref.spreadId)}, ${ref.page} page`;

type Placement = { key: string; photoId: string; place: string; inches: { width: number; height: number }; scale: number };

/** Every photo in the album with the printed size of what holds it. */
function placements(document: AlbumDocument): Placement[] {
  const { width, height } = parseSize(document.settings.size);
  const out: Placement[] = [];
  for (const spread of document.spreads) {
    if (isCoverSpread(spread)) {
      const g = coverGeometry(document.settings.size, spread.spineWidth);
      for (const side of ['front', 'back'] as const) {
        const photoId = side === 'front' ? spread.frontImageId : spread.backMode === 'color' ? null : spread.backImageId;
        if (!photoId) continue;
        const region = coverPhotoRegion(g, spread, side);
        const scale = finiteOr(side === 'front' ? spread.frontScale : spread.backScale, 1);
        out.push({ key: `cover-${side}`, photoId, place: `Cover ${side}`, inches: { width: region.rw, height: region.rh }, scale });
      }
      continue;
    }
    for (const page of ['left', 'right'] as PageKey[]) {
      for (const frame of (spread[page] ?? []) as Frame[]) {
        if (!frame.imageId) continue;
        out.push({
          key: frame.id,
          photoId: frame.imageId,
          place: pageName(document.spreads, { spreadId: spread.id, page }),
          inches: { width: (frame.w / 100) * width, height: (frame.h / 100) * height },
          scale: finiteOr(frame.scale, 1),
        });
      }
    }
  }
  return out;
}

function softPhotos(before: AlbumDocument, after: AlbumDocument, pixelSizeOf: PixelSizeOf): SoftPhoto[] {
  const earlier = new Map(placements(before).map((p) => [p.key, p]));
  const names = new Map(after.photos.map((photo) => [photo.id, photo.name]));
  const soft: SoftPhoto[] = [];
  for (const placement of placements(after)) {
    const pixels = pixelSizeOf(placement.photoId);
    const now = effectiveDpi(pixels, placement.inches, placement.scale);
    if (now === null || now >= MIN_PRINT_DPI) continue;
    const was = earlier.get(placement.key);
    const then = was && was.photoId === placement.photoId ? effectiveDpi(pixels, was.inches, was.scale) : null;
    // Already soft before the change: not something the change did.
    if (then !== null && then < MIN_PRINT_DPI) continue;
    soft.push({ photoId: placement.photoId, name: names.get(placement.photoId) ?? placement.photoId, place: placement.place, dpi: Math.floor(now) });
  }
  return soft;
}

const TITLE_SIZE = 0.085;
const SUBLINE_SHARE = 0.34;

/** The stretch of the cover a point's text has to stay within: its page, or the trimmed cover on the spine. */
function textRoom(g: CoverGeometry, x: number): [number, number] {
  if (x >= g.frontPage.x) return [g.frontPage.x, g.frontPage.x + g.frontPage.w];
  if (x <= g.backPage.x + g.backPage.w) return [g.backPage.x, g.backPage.x + g.backPage.w];
  return [g.trimLeft, g.trimRight];
}

/** Cover lines (title, event name, date) that lie outside their room at this size. */
function overflowing(cover: CoverSpread, size: string, measure: MeasureCoverText): Set<string> {
  const g = coverGeometry(size, cover.spineWidth);
  const title = g.H * TITLE_SIZE * finiteOr(cover.titleScale, 1);
  const lines: [string, string, number][] = [
    ['Cover title', cover.title ?? '', title],
    ['Cover event name', cover.eventName ?? '', title * SUBLINE_SHARE],
    ['Cover date', cover.date ?? '', title * SUBLINE_SHARE],
  ];
  const x = (finiteOr(cover.textPos?.x, 75) / 100) * g.W;
  const [start, end] = textRoom(g, x);
  const out = new Set<string>();
  for (const [label, text, lineSize] of lines) {
    if (!text) continue;
    const width = measure(text, lineSize, cover);
    const left = cover.textAlign === 'left' ? x : cover.textAlign === 'right' ? x - width : x - width / 2;
    if (left < start - 1e-9 || left + width > end + 1e-9) out.add(label);
  }
  return out;
}

function overflowingText(before: AlbumDocument, after: AlbumDocument, measure: MeasureCoverText): string[] {
  const was = before.spreads.find(isCoverSpread);
  const now = after.spreads.find(isCoverSpread);
  if (!was || !now) return [];
  const fitted = overflowing(was, before.settings.size, measure);
  return [...overflowing(now, after.settings.size, measure)].filter((label) => !fitted.has(label));
}

/** Pages of `after` whose frames stand to each other differently than on the same page of `before`. */
export function reshapedPages(before: AlbumDocument, after: AlbumDocument): PageRef[] {
  const earlier = new Map(before.spreads.map((spread) => [spread.id, spread]));
  const out: PageRef[] = [];
  for (const spread of after.spreads) {
    const was = earlier.get(spread.id);
    if (isCoverSpread(spread) || !was || isCoverSpread(was)) continue;
    for (const page of ['left', 'right'] as PageKey[]) {
      if (arrangementPattern(was[page] ?? []) !== arrangementPattern(spread[page] ?? [])) out.push({ spreadId: spread.id, page });
    }
  }
  return out;
}

export function resizeReport(before: AlbumDocument, after: AlbumDocument, pixelSizeOf: PixelSizeOf, measure: MeasureCoverText): ResizeReport {
  return {
    reshapedPages: reshapedPages(before, after).map((ref) => pageName(after.spreads, ref)),
    softPhotos: softPhotos(before, after, pixelSizeOf),
    overflowingText: overflowingText(before, after, measure),
  };
}
