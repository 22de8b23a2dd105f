// Draws one spread (inner or cover) into a bitmap at print resolution. The geometry comes
// from the pure plans; this file only paints. Each call makes one canvas; callers encode it
// and release it (releaseBitmap) before rendering the next.
import type { AlbumSettings, CoverSpread, InnerSpread, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { exportPixelSize } from '../layout';
import {
  GRAIN_TILE_SIZE,
  logoSize,
  placeCoverPhoto,
  planCover,
  planTitleBlock,
  type CoverPhotoPlan,
  type GrainPlan,
  type MeasureText,
  type TitleBlock,
} from './coverPlan';
import {
  EMPTY_FRAME_LINE_WIDTH,
  EMPTY_FRAME_STROKE,
  placePhoto,
  planInnerSpread,
  type PixelRect,
} from './innerSpreadPlan';
import { BADGE_FILL, BADGE_SHADOW, BADGE_TEXT, badgeLayout } from './numberBadge';

/** A decoded picture with its natural size. */
export interface DecodedImage {
  source: CanvasImageSource;
  width: number;
  height: number;
}

/** Decoded photos by photo id; a photo without an entry is not drawn. */
export type ImageTable = ReadonlyMap<string, DecodedImage>;

export type Bitmap = HTMLCanvasElement | OffscreenCanvas;
type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export { exportPixelSize };

/** Thrown when the web view cannot give a canvas of the spread's size. */
export class CanvasTooLargeError extends Error {
  constructor(width: number, height: number) {
    super(`The spread is too large to render (${width} × ${height} pixels)`);
  }
}

type RenderSettings = Pick<AlbumSettings, 'size' | 'cornerRadius'>;

export function renderSpread(
  settings: RenderSettings,
  spread: Spread,
  dpi: number,
  numbers: boolean,
  images: ImageTable,
): Bitmap {
  return isCoverSpread(spread)
    ? renderCover(settings, spread, dpi, images)
    : renderInner(settings, spread as InnerSpread, dpi, numbers, images);
}

/** Frees a bitmap's pixels at once rather than when it is collected. */
export function releaseBitmap(bitmap: Bitmap): void {
  bitmap.width = 0;
  bitmap.height = 0;
}

function createBitmap(width: number, height: number): { bitmap: Bitmap; ctx: Context } {
  const bitmap: Bitmap =
    typeof document !== 'undefined' ? document.createElement('canvas') : new OffscreenCanvas(width, height);
  bitmap.width = width;
  bitmap.height = height;
  const ctx = bitmap.getContext('2d') as Context | null;
  if (!ctx || bitmap.width !== width || bitmap.height !== height) throw new CanvasTooLargeError(width, height);
  // A canvas beyond the engine's limits may hand out a context that draws nothing: probe it.
  ctx.fillStyle = '#000000';
  ctx.fillRect(width - 1, height - 1, 1, 1);
  if (ctx.getImageData(width - 1, height - 1, 1, 1).data[3] !== 255) {
    releaseBitmap(bitmap);
    throw new CanvasTooLargeError(width, height);
  }
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  return { bitmap, ctx };
}

function roundedRectPath(ctx: Context, r: PixelRect, radius: number): void {
  ctx.beginPath();
  if (radius <= 0) {
    ctx.rect(r.x, r.y, r.w, r.h);
    return;
  }
  ctx.moveTo(r.x + radius, r.y);
  ctx.arcTo(r.x + r.w, r.y, r.x + r.w, r.y + r.h, radius);
  ctx.arcTo(r.x + r.w, r.y + r.h, r.x, r.y + r.h, radius);
  ctx.arcTo(r.x, r.y + r.h, r.x, r.y, radius);
  ctx.arcTo(r.x, r.y, r.x + r.w, r.y, radius);
  ctx.closePath();
}

/** Draws `image` centred at (cx, cy), rotated (degrees, clockwise), then scaled by (sx, sy). */
function drawPlaced(
  ctx: Context,
  image: DecodedImage,
  p: { cx: number; cy: number; rotation: number; sx: number; sy: number; dw: number; dh: number },
): void {
  ctx.translate(p.cx, p.cy);
  ctx.rotate((p.rotation * Math.PI) / 180);
  ctx.scale(p.sx, p.sy);
  ctx.drawImage(image.source, -p.dw / 2, -p.dh / 2, p.dw, p.dh);
}

function renderInner(
  settings: RenderSettings,
  spread: InnerSpread,
  dpi: number,
  numbers: boolean,
  images: ImageTable,
): Bitmap {
  const plan = planInnerSpread(settings, spread, dpi);
  const { bitmap, ctx } = createBitmap(plan.width, plan.height);
  for (const fill of plan.fills) {
    ctx.fillStyle = fill.color;
    ctx.fillRect(fill.x, fill.y, fill.w, fill.h);
  }
  for (const f of plan.frames) {
    if (!f.photoId) {
      ctx.lineWidth = EMPTY_FRAME_LINE_WIDTH;
      ctx.strokeStyle = EMPTY_FRAME_STROKE;
      ctx.strokeRect(f.rect.x, f.rect.y, f.rect.w, f.rect.h);
      continue;
    }
    const image = images.get(f.photoId);
    if (image && image.width > 0 && image.height > 0) {
      ctx.save();
      roundedRectPath(ctx, f.rect, f.radius);
      ctx.clip();
      drawPlaced(ctx, image, placePhoto(f.frame, f.rect, plan.k, image.width, image.height));
      ctx.restore();
    }
    if (numbers && f.number !== null) drawBadge(ctx, f.number, f.rect.x, f.rect.y, plan.height);
  }
  return bitmap;
}

function drawBadge(ctx: Context, n: number, fx: number, fy: number, height: number): void {
  const b = badgeLayout(n, fx, fy, height, (text, font) => {
    ctx.font = font;
    return ctx.measureText(text).width;
  });
  ctx.save();
  ctx.shadowColor = BADGE_SHADOW;
  ctx.shadowBlur = b.shadowBlur;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = b.shadowOffsetY;
  ctx.fillStyle = BADGE_FILL;
  roundedRectPath(ctx, { x: b.left, y: b.top, w: b.width, h: b.height }, b.radius);
  ctx.fill();
  ctx.restore();
  ctx.save();
  ctx.font = b.font;
  ctx.fillStyle = BADGE_TEXT;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'top';
  ctx.fillText(b.text, b.textX, b.textY);
  ctx.restore();
}

// --- Cover ----------------------------------------------------------------------------------

function grainTile(): Bitmap {
  const { bitmap, ctx } = createBitmap(GRAIN_TILE_SIZE, GRAIN_TILE_SIZE);
  const pixels = ctx.createImageData(GRAIN_TILE_SIZE, GRAIN_TILE_SIZE);
  const data = pixels.data;
  for (let i = 0; i < data.length; i += 4) {
    const grey = Math.floor(Math.random() * 256);
    data[i] = grey;
    data[i + 1] = grey;
    data[i + 2] = grey;
    data[i + 3] = 255;
  }
  ctx.putImageData(pixels, 0, 0);
  return bitmap;
}

function renderCover(settings: RenderSettings, cover: CoverSpread, dpi: number, images: ImageTable): Bitmap {
  const plan = planCover(settings, cover, dpi);
  const { bitmap, ctx } = createBitmap(plan.width, plan.height);
  ctx.fillStyle = plan.baseColor;
  ctx.fillRect(0, 0, plan.width, plan.height);

  if (plan.backFill) {
    ctx.fillStyle = plan.backFill;
    ctx.fillRect(plan.back.x, plan.back.y, plan.back.w, plan.back.h);
  }
  if (plan.backPhoto) drawCoverPhoto(ctx, cover, plan.backPhoto, dpi, images);
  if (plan.grain) drawGrain(ctx, plan.grain);
  if (plan.frontPhoto) drawCoverPhoto(ctx, cover, plan.frontPhoto, dpi, images);
  if (plan.spineFill) {
    ctx.fillStyle = plan.baseColor;
    ctx.fillRect(plan.spineFill.x, plan.spineFill.y, plan.spineFill.w, plan.spineFill.h);
  }
  if (plan.logo) {
    const logo = images.get(plan.logo.photoId);
    if (logo && logo.width > 0 && logo.height > 0) {
      const { w, h } = logoSize(plan.logo.side, logo.width / logo.height);
      ctx.drawImage(logo.source, plan.logo.cx - w / 2, plan.logo.cy - h / 2, w, h);
    }
  }
  drawTitle(ctx, planTitleBlock(settings, cover, dpi, canvasMeasure(ctx)));
  return bitmap;
}

function drawCoverPhoto(ctx: Context, cover: CoverSpread, side: CoverPhotoPlan, dpi: number, images: ImageTable) {
  const image = images.get(side.photoId);
  if (!image || !(image.width > 0) || !(image.height > 0)) return;
  ctx.save();
  ctx.beginPath();
  ctx.rect(side.region.x, side.region.y, side.region.w, side.region.h);
  ctx.clip();
  drawPlaced(ctx, image, placeCoverPhoto(cover, side.side, side.region, image.width, image.height, dpi));
  ctx.restore();
}

/** Fresh noise over the back, blended with "overlay" so it lightens and darkens alike. */
function drawGrain(ctx: Context, grain: GrainPlan): void {
  const tile = grainTile();
  const pattern = ctx.createPattern(tile, 'repeat');
  if (pattern) {
    const r = grain.region;
    pattern.setTransform(new DOMMatrix().translate(r.x, r.y).scale(grain.patternScale));
    ctx.save();
    ctx.beginPath();
    ctx.rect(r.x, r.y, r.w, r.h);
    ctx.clip();
    ctx.globalCompositeOperation = 'overlay';
    ctx.globalAlpha = grain.opacity;
    ctx.fillStyle = pattern;
    ctx.fillRect(r.x, r.y, r.w, r.h);
    ctx.restore();
  }
  releaseBitmap(tile);
}

/** Characters as CSS spaces them: one gap after every grapheme. */
function graphemes(text: string): string[] {
  if (typeof Intl !== 'undefined' && 'Segmenter' in Intl) {
    return Array.from(new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text), (s) => s.segment);
  }
  return Array.from(text);
}

/** The page's text measurement for the title plan: the canvas's, with CSS letter spacing added. */
export function canvasMeasure(ctx: Context): MeasureText {
  return (text, font, letterSpacing) => {
    ctx.font = font;
    const m = ctx.measureText(text);
    const size = Number(/([\d.]+)px/.exec(font)?.[1] ?? 0);
    return {
      width: m.width + graphemes(text).length * letterSpacing,
      ascent: Number.isFinite(m.fontBoundingBoxAscent) ? m.fontBoundingBoxAscent : 0.8 * size,
      descent: Number.isFinite(m.fontBoundingBoxDescent) ? m.fontBoundingBoxDescent : 0.2 * size,
    };
  };
}

/** Draws the planned lines as they are: each from its anchor, never wrapped again. */
function drawTitle(ctx: Context, block: TitleBlock): void {
  if (!block.lines.length) return;
  const measure = canvasMeasure(ctx);
  ctx.save();
  ctx.fillStyle = block.color;
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  if (block.shadow) {
    ctx.shadowColor = block.shadow.color;
    ctx.shadowBlur = block.shadow.blur;
    ctx.shadowOffsetX = block.shadow.offsetX;
    ctx.shadowOffsetY = block.shadow.offsetY;
  }
  const nativeSpacing = 'letterSpacing' in ctx;
  for (const line of block.lines) {
    const width = measure(line.text, line.font, block.letterSpacing).width;
    const left = line.align === 'left' ? line.x : line.align === 'right' ? line.x - width : line.x - width / 2;
    ctx.font = line.font;
    ctx.globalAlpha = line.opacity;
    if (nativeSpacing) {
      ctx.letterSpacing = `${block.letterSpacing}px`;
      ctx.fillText(line.text, left, line.y);
    } else {
      drawSpacedText(ctx, line.text, left, line.y, block.letterSpacing);
    }
  }
  if (nativeSpacing) ctx.letterSpacing = '0px';
  ctx.restore();
}

/** Letter spacing by hand, for engines whose canvas has none: each character then the gap. */
function drawSpacedText(ctx: Context, text: string, left: number, y: number, spacing: number) {
  let at = left;
  for (const c of graphemes(text)) {
    ctx.fillText(c, at, y);
    at += ctx.measureText(c).width + spacing;
  }
}
