// What a cover's print bitmap holds, in pixels: the base fill, back and front regions with
// their photos, grain, spine, logo and the title block. Pure, so the drawing step only paints.
import type { CoverSpread } from '../documents/albumTypes';
import { coverGeometry, coverImageBox, type Rect } from '../layout';
import { coverFontFamily, coverFontPreset } from '../styling/coverFontPresets';
import { coverTextShadow, type TextShadow } from '../styling/coverTextShadow';
import type { PixelRect } from './innerSpreadPlan';

export const GRAIN_TILE_SIZE = 512;
/** One grain tile spans grainScale × this many inches. */
const GRAIN_TILE_INCHES = 7;

export type CoverSide = 'back' | 'front';

export interface CoverPhotoPlan {
  side: CoverSide;
  photoId: string;
  region: PixelRect;
}

export interface GrainPlan {
  region: PixelRect;
  opacity: number;
  /** Scale of the 512-pixel tile in the pattern. */
  patternScale: number;
}

export interface CoverPlan {
  width: number;
  height: number;
  baseColor: string;
  back: PixelRect;
  backFill: string | null;
  backPhoto: CoverPhotoPlan | null;
  grain: GrainPlan | null;
  frontPhoto: CoverPhotoPlan | null;
  spineFill: PixelRect | null;
  /** The logo's box side before its proportions are applied; null without a logo. */
  logo: { photoId: string; side: number; cx: number; cy: number } | null;
}

/** A cover photo's transform, in the drawing order of the canvas. */
export interface CoverPhotoPlacement {
  cx: number;
  cy: number;
  rotation: number;
  sx: 1 | -1;
  sy: 1 | -1;
  dw: number;
  dh: number;
}

const numberOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;
const colorOr = (value: unknown, fallback: string): string => (typeof value === 'string' && value ? value : fallback);
const toPixels = (r: Rect, dpi: number): PixelRect => ({ x: r.x * dpi, y: r.y * dpi, w: r.w * dpi, h: r.h * dpi });

/** Pixel size of the cover bitmap. */
export function coverPixelSize(settings: { size?: string }, cover: { spineWidth?: number }, dpi: number) {
  const g = coverGeometry(settings.size, cover.spineWidth);
  return { w: Math.round(g.W * dpi), h: Math.round(g.H * dpi) };
}

export function planCover(settings: { size?: string }, cover: CoverSpread, dpi: number): CoverPlan {
  const g = coverGeometry(settings.size, cover.spineWidth);
  const { w: width, h: height } = coverPixelSize(settings, cover, dpi);
  const back = toPixels(g.back, dpi);
  const colorBack = cover.backMode === 'color';
  const frontWraps = (cover.spineMode ?? 'front') === 'front';
  const frontRegion = frontWraps
    ? toPixels({ x: g.spineRect.x, y: 0, w: g.W - g.spineRect.x, h: g.H }, dpi)
    : toPixels(g.front, dpi);
  const grain = numberOr(cover.grain, 0);
  const logoSide = g.backPage.w * dpi * 0.32 * numberOr(cover.logoScale, 1);
  return {
    width,
    height,
    baseColor: colorOr(cover.spineColor, '#1a1a1e'),
    back,
    backFill: colorBack ? colorOr(cover.backColor, '#1a1a1e') : null,
    backPhoto: !colorBack && cover.backImageId ? { side: 'back', photoId: cover.backImageId, region: back } : null,
    grain:
      grain > 0
        ? {
            region: back,
            opacity: grain,
            patternScale: (numberOr(cover.grainScale, 0.8) * GRAIN_TILE_INCHES * dpi) / GRAIN_TILE_SIZE,
          }
        : null,
    frontPhoto: cover.frontImageId ? { side: 'front', photoId: cover.frontImageId, region: frontRegion } : null,
    spineFill: frontWraps ? null : toPixels(g.spineRect, dpi),
    logo: cover.logoId
      ? {
          photoId: cover.logoId,
          side: logoSide,
          cx: (numberOr(cover.logoPos?.x, 50) / 100) * width,
          cy: (numberOr(cover.logoPos?.y, 50) / 100) * height,
        }
      : null,
  };
}

/** The drawn size of a logo of aspect `a` inside its square box of side `side`. */
export function logoSize(side: number, a: number): { w: number; h: number } {
  return a > 1 ? { w: side, h: side / a } : { w: side * a, h: side };
}

/** Where a cover photo of natural size iw × ih lands in its region (offsets clamped). */
export function placeCoverPhoto(
  cover: CoverSpread,
  side: CoverSide,
  region: PixelRect,
  iw: number,
  ih: number,
  dpi: number,
): CoverPhotoPlacement {
  const rotation = numberOr(side === 'back' ? cover.backRotation : cover.frontRotation, 0);
  const box = coverImageBox(
    { rw: region.w / dpi, rh: region.h / dpi },
    iw / ih,
    side === 'back' ? cover.backScale : cover.frontScale,
    side === 'back' ? cover.backCrop : cover.frontCrop,
    rotation,
  );
  const flipH = side === 'back' ? cover.backFlipH : cover.frontFlipH;
  const flipV = side === 'back' ? cover.backFlipV : cover.frontFlipV;
  return {
    cx: region.x + region.w / 2 + box.crop.x * dpi,
    cy: region.y + region.h / 2 + box.crop.y * dpi,
    rotation,
    sx: flipH ? -1 : 1,
    sy: flipV ? -1 : 1,
    dw: box.iw * dpi,
    dh: box.ih * dpi,
  };
}

// --- Title block ----------------------------------------------------------------------------

export interface TitleLine {
  text: string;
  size: number;
  font: string;
  x: number;
  /** Alphabetic baseline. */
  y: number;
}

export interface TitleBlock {
  lines: TitleLine[];
  align: 'left' | 'right' | 'center';
  color: string;
  letterSpacing: number;
  family: string;
  shadow: TextShadow | null;
}

export function planTitleBlock(cover: CoverSpread, width: number, height: number, dpi: number): TitleBlock {
  const preset = coverFontPreset(cover.vibe);
  const family = coverFontFamily(preset, cover.customFont);
  const T = height * 0.085 * numberOr(cover.titleScale, 1);
  const S = T * 0.34;
  const G = T * 0.22;
  const upper = (text: string) => (preset.upperCase ? text.toUpperCase() : text);
  const wanted: [string, number][] = [
    [upper(cover.title ?? ''), T],
    [upper(cover.eventName ?? ''), S],
    [cover.date ?? '', S],
  ];
  const present = wanted.filter(([text]) => text.length > 0);
  const blockHeight = present.reduce((sum, [, size]) => sum + size, 0) + G * Math.max(0, present.length - 1);
  const x = (numberOr(cover.textPos?.x, 75) / 100) * width;
  let y = (numberOr(cover.textPos?.y, 50) / 100) * height - blockHeight / 2;
  const weight = cover.fontWeight ?? preset.weight;
  const italic = cover.fontItalic ? 'italic ' : '';
  const lines: TitleLine[] = [];
  for (const [text, size] of present) {
    y += size;
    lines.push({ text, size, font: `${italic}${weight} ${size}px ${family}`, x, y });
    y += G;
  }
  return {
    lines,
    align: cover.textAlign === 'left' || cover.textAlign === 'right' ? cover.textAlign : 'center',
    color: cover.textColor || preset.color,
    letterSpacing: (preset.spacing * dpi) / 72,
    family,
    shadow: coverTextShadow(cover, T),
  };
}
