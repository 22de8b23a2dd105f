// The plan of one spread as the native compositor takes it: what to draw in drawing order and
// where each photo is read from. Built from the same pure plans as the web renderer, so the two
// draw the same spread; the native half only adds the photos' own proportions, which it learns
// when it decodes them. Pure: no DOM, no bridge.
import type { AlbumSettings, CoverSpread, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { photoOf, type PhotosById } from '../documents/photoTable';
import { readCrop } from '../layout';
import {
  albumBleed,
  anyEdge,
  extendIntoBleed,
  printSize,
  pagePrintSize,
  spreadPrintSize,
  touchedEdges,
  touchedPixelEdges,
  type BleedPixels,
  type Edges,
} from '../layout/bleed';
import { coverGeometry } from '../layout';
import { planCover, planTitleBlock, type CoverPhotoPlan, type MeasureText } from './coverPlan';
import { EMPTY_FRAME_LINE_WIDTH, EMPTY_FRAME_STROKE, placePhoto, planInnerSpread, type PixelRect } from './innerSpreadPlan';
import { exportLongSide, spreadPhotoNeeds } from './photoNeeds';

/**
 * `box`: the frame or region inside the trim that the photo is fitted to, when its clip
 * reaches further into the bleed; the photo then grows about its centre just enough to cover
 * the clip, so the trimmed print shows what the canvas shows.
 */
export type PrintFit =
  | { kind: 'frame'; cx: number; cy: number; rotation: number; sx: number; sy: number; box?: PixelRect }
  | { kind: 'region'; scale: number; cropX: number; cropY: number; rotation: number; flipH: boolean; flipV: boolean; box?: PixelRect }
  | { kind: 'logo'; side: number; cx: number; cy: number };

export type PrintItem =
  | ({ type: 'fill'; color: string } & PixelRect)
  | ({ type: 'outline'; color: string; lineWidth: number } & PixelRect)
  | { type: 'photo'; photoId: string; clip: (PixelRect & { radius: number }) | null; fit: PrintFit }
  | { type: 'badge'; number: number; x: number; y: number }
  | ({ type: 'grain'; opacity: number; patternScale: number } & PixelRect);

export interface PrintPhotoSource {
  /** The original on disk, or null when the album holds none. */
  path: string | null;
  /** The long side the photo's largest use on the spread needs; 0 for its own size. */
  longSide: number;
  /** The album holds a preview (display image or thumbnail) that can stand in for it. */
  standIn: boolean;
}

export interface PrintPlan {
  /** The trim box in pixels; the bitmap is this plus the bleed. */
  width: number;
  height: number;
  /** Pixels printed beyond the trim on each side; items are placed with the trim at 0,0. */
  bleed: BleedPixels;
  items: PrintItem[];
  photos: Record<string, PrintPhotoSource>;
  /** A cover's title block, passed through to the native title painter as it is. */
  title: unknown;
}

const finiteOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

const hex2 = (n: number) => Math.max(0, Math.min(255, Math.round(n))).toString(16).padStart(2, '0');

/**
 * A CSS colour as "#rrggbb" for the native half, which reads only that form: "#rgb" and
 * "#rrggbb" (alpha dropped from "#rrggbbaa") and "rgb()"/"rgba()" are converted; anything else
 * is passed on unchanged and the native half refuses it with a clear error.
 */
export function printColour(color: string): string {
  const c = color.trim().toLowerCase();
  let m = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/.exec(c);
  if (m) return `#${m[1]}${m[1]}${m[2]}${m[2]}${m[3]}${m[3]}`;
  m = /^#([0-9a-f]{6})(?:[0-9a-f]{2})?$/.exec(c);
  if (m) return `#${m[1]}`;
  m = /^rgba?\(\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*(?:[,/]\s*[\d.%]+\s*)?\)$/.exec(c);
  if (m) return `#${hex2(Number(m[1]))}${hex2(Number(m[2]))}${hex2(Number(m[3]))}`;
  return color;
}

/** Whether the album holds a preview of the photo: its display image or its thumbnail. */
export function hasPreview(photo: PhotoRecord): boolean {
  return Boolean(photo.displayBlob || photo.url || photo.thumbBlob || photo.thumbUrl);
}

function photoSources(
  settings: Pick<AlbumSettings, 'size' | 'cornerRadius'>,
  spread: Spread,
  dpi: number,
  photos: PhotosById,
): Record<string, PrintPhotoSource> {
  const out: Record<string, PrintPhotoSource> = {};
  for (const [id, need] of spreadPhotoNeeds(settings, spread, dpi, photos)) {
    out[id] = {
      path: need.photo.path ?? null,
      longSide: exportLongSide(need, need.photo.aspectRatio),
      standIn: hasPreview(need.photo),
    };
  }
  return out;
}

/** The part of an inner spread one print shows: the whole spread, or one page alone. */
export type SpreadWindow = 'spread' | 'left' | 'right';

function innerItems(
  settings: Pick<AlbumSettings, 'size' | 'cornerRadius'>,
  spread: InnerSpread,
  dpi: number,
  numbers: boolean,
  photos: PhotosById,
  window: SpreadWindow,
  bleed: BleedPixels,
  trimW: number,
): { height: number; items: PrintItem[] } {
  const plan = planInnerSpread(settings, spread, dpi);
  const pageWidth = plan.width / 2;
  const origin = window === 'right' ? pageWidth : 0;
  const end = window === 'left' ? pageWidth : plan.width;
  const shift = <R extends PixelRect>(r: R): R => ({ ...r, x: r.x - origin });
  const grow = (r: PixelRect, edges: Edges) => extendIntoBleed(shift(r), edges, bleed, trimW, plan.height);
  const items: PrintItem[] = [];
  plan.fills.forEach((f, i) => {
    const page = i === 0 ? 'left' : 'right';
    if (window !== 'spread' && window !== page) return;
    // A page colour fills the bleed on the page's outer sides (all four for a page alone).
    const edges: Edges = { left: window !== 'spread' || page === 'left', top: true, right: window !== 'spread' || page === 'right', bottom: true };
    items.push({ type: 'fill', ...grow(f, edges), color: printColour(f.color) });
  });
  for (const f of plan.frames) {
    // A page alone shows the frames lying on it, those reaching across the crease included.
    if (!(f.rect.x < end && f.rect.x + f.rect.w > origin)) continue;
    const box = shift(f.rect);
    if (!f.photoId) {
      items.push({ type: 'outline', ...box, color: EMPTY_FRAME_STROKE, lineWidth: EMPTY_FRAME_LINE_WIDTH });
      continue;
    }
    if (photoOf(photos, f.photoId)) {
      const edges = bleedOn(bleed) ? touchedEdges(f.frame, f.page, window === 'spread' ? 'spread' : 'page', window === 'right' ? 'right' : 'left') : null;
      const reaches = edges !== null && anyEdge(edges);
      // The move, turn and scale do not depend on the photo's proportions; its fitted size does
      // and is worked out natively from the decoded photo, as the web renderer does.
      const p = placePhoto(f.frame, box, plan.k, 1, 1);
      items.push({
        type: 'photo',
        photoId: f.photoId,
        clip: { ...(reaches ? grow(f.rect, edges) : box), radius: f.radius },
        fit: { kind: 'frame', cx: p.cx, cy: p.cy, rotation: p.rotation, sx: p.sx, sy: p.sy, ...(reaches ? { box } : {}) },
      });
    }
    if (numbers && f.number !== null) items.push({ type: 'badge', number: f.number, x: box.x, y: box.y });
  }
  return { height: plan.height, items };
}

const bleedOn = (b: BleedPixels): boolean => b.left > 0 || b.top > 0 || b.right > 0 || b.bottom > 0;

function coverRegionItem(cover: CoverSpread, side: CoverPhotoPlan, dpi: number, reach: (r: PixelRect) => PixelRect): PrintItem {
  const back = side.side === 'back';
  const crop = readCrop(back ? cover.backCrop : cover.frontCrop);
  const clip = reach(side.region);
  const reaches = clip.w !== side.region.w || clip.h !== side.region.h;
  return {
    type: 'photo',
    photoId: side.photoId,
    clip: { ...clip, radius: 0 },
    fit: {
      ...(reaches ? { box: side.region } : {}),
      kind: 'region',
      scale: finiteOr(back ? cover.backScale : cover.frontScale, 1),
      cropX: crop.x * dpi,
      cropY: crop.y * dpi,
      rotation: finiteOr(back ? cover.backRotation : cover.frontRotation, 0),
      flipH: Boolean(back ? cover.backFlipH : cover.frontFlipH),
      flipV: Boolean(back ? cover.backFlipV : cover.frontFlipV),
    },
  };
}

function coverItems(
  settings: Pick<AlbumSettings, 'size'>,
  cover: CoverSpread,
  dpi: number,
  photos: PhotosById,
  measure: MeasureText,
  bleed: BleedPixels,
): { width: number; height: number; items: PrintItem[]; title: unknown } {
  const plan = planCover(settings, cover, dpi);
  const known = (id: string) => photoOf(photos, id) !== null;
  // Regions on the cover's outer edges reach over the bleed.
  const reach = (r: PixelRect): PixelRect => extendIntoBleed(r, touchedPixelEdges(r, plan.width, plan.height), bleed, plan.width, plan.height);
  const items: PrintItem[] = [{ type: 'fill', ...reach({ x: 0, y: 0, w: plan.width, h: plan.height }), color: printColour(plan.baseColor) }];
  if (plan.backFill) items.push({ type: 'fill', ...reach(plan.back), color: printColour(plan.backFill) });
  if (plan.backPhoto && known(plan.backPhoto.photoId)) items.push(coverRegionItem(cover, plan.backPhoto, dpi, reach));
  if (plan.grain) {
    items.push({ type: 'grain', ...reach(plan.grain.region), opacity: plan.grain.opacity, patternScale: plan.grain.patternScale });
  }
  if (plan.frontPhoto && known(plan.frontPhoto.photoId)) items.push(coverRegionItem(cover, plan.frontPhoto, dpi, reach));
  if (plan.spineFill) items.push({ type: 'fill', ...reach(plan.spineFill), color: printColour(plan.baseColor) });
  if (plan.logo && known(plan.logo.photoId)) {
    items.push({ type: 'photo', photoId: plan.logo.photoId, clip: null, fit: { kind: 'logo', side: plan.logo.side, cx: plan.logo.cx, cy: plan.logo.cy } });
  }
  return { width: plan.width, height: plan.height, items, title: planTitleBlock(settings, cover, dpi, measure) };
}

/**
 * The native compositor's plan of `spread` at `dpi`, with proof badges when `numbers`, and the
 * album's bleed on every outer side. A cover's title lines are measured with `measure` (the
 * page's own text measurement, fonts loaded), so print breaks them where the designer does.
 */
export function printPlanOf(
  settings: Pick<AlbumSettings, 'size' | 'cornerRadius' | 'bleed'>,
  spread: Spread,
  dpi: number,
  numbers: boolean,
  photos: PhotosById,
  measure: MeasureText,
): PrintPlan {
  const sources = photoSources(settings, spread, dpi, photos);
  if (isCoverSpread(spread)) {
    const g = coverGeometry(settings.size, (spread as CoverSpread).spineWidth);
    const { bleed } = printSize(g.W, g.H, albumBleed(settings), dpi);
    const { width, height, items, title } = coverItems(settings, spread as CoverSpread, dpi, photos, measure, bleed);
    return { width, height, bleed, items, photos: sources, title };
  }
  const size = spreadPrintSize(settings, dpi);
  const { items } = innerItems(settings, spread as InnerSpread, dpi, numbers, photos, 'spread', size.bleed, size.trim.w);
  return { width: size.trim.w, height: size.trim.h, bleed: size.bleed, items, photos: sources, title: null };
}

/**
 * The plan of one page of an inner spread printed alone, with the bleed on all four sides:
 * the page colour fills it, and frames touching any page edge, the crease included, reach into
 * it. A frame reaching across the crease shows on both pages.
 */
export function pagePlanOf(
  settings: Pick<AlbumSettings, 'size' | 'cornerRadius' | 'bleed'>,
  spread: InnerSpread,
  page: 'left' | 'right',
  dpi: number,
  numbers: boolean,
  photos: PhotosById,
): PrintPlan {
  const size = pagePrintSize(settings, dpi);
  const { items } = innerItems(settings, spread, dpi, numbers, photos, page, size.bleed, size.trim.w);
  const shown = new Set(items.flatMap((i) => (i.type === 'photo' ? [i.photoId] : [])));
  const sources = Object.fromEntries(Object.entries(photoSources(settings, spread, dpi, photos)).filter(([id]) => shown.has(id)));
  return { width: size.trim.w, height: size.trim.h, bleed: size.bleed, items, photos: sources, title: null };
}
