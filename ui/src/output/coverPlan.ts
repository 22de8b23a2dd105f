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
//
// The designer lays the title block out with CSS: a box centred on the text position, as wide as
// its widest line but at most TITLE_MAX_WIDTH front pages, the title then the event name and the
// date as blocks of their own, each wrapped at spaces (white-space: pre-wrap) and aligned inside
// the box. The plan repeats that layout once, with the page's own text measurement, and carries
// the result: the box, and every line after wrapping with its anchor and baseline. The canvas
// renderer and the native painter both draw exactly these lines and never wrap again, so a title
// breaks where the designer breaks it whichever renderer prints it; each only measures a line's
// own width to honour its anchor, which keeps the tiny width differences of two shapers inside
// the line instead of moving whole words between lines.

/** Line height of the title, in font sizes. */
export const TITLE_LINE_HEIGHT = 1.1;
/** Line height of the event name and the date, in font sizes. */
export const SUB_LINE_HEIGHT = 1.2;
/** The event name and the date, in title font sizes. */
export const SUB_LINE_SIZE = 0.34;
/** Space above the event name and above the date, in title font sizes. */
export const EVENT_MARGIN = 0.18;
export const DATE_MARGIN = 0.06;
export const DATE_OPACITY = 0.9;
/** The widest the block gets before it wraps, in front-page widths. */
export const TITLE_MAX_WIDTH = 1.05;

export type TitleAlign = 'left' | 'right' | 'center';

/** A font's measures at one size: a text's advance (letter spacing included) and its line metrics. */
export interface TextMeasure {
  width: number;
  ascent: number;
  descent: number;
}

/** Measures `text` in the CSS `font` with `letterSpacing` pixels after every character. */
export type MeasureText = (text: string, font: string, letterSpacing: number) => TextMeasure;

export interface TitleLine {
  /** One line after wrapping; drawn as it is, never wrapped again. */
  text: string;
  size: number;
  font: string;
  /**
   * The anchor: the line's left edge, right edge or centre for `align` left, right, center. A
   * line wider than the box starts at the box's left edge, as CSS places an overflowing line.
   */
  x: number;
  align: TitleAlign;
  /** Alphabetic baseline. */
  y: number;
  /** The line's width as the page measured it, letter spacing included. */
  width: number;
  opacity: number;
}

export interface TitleBlock {
  /** The block's box, as the designer shows it (scaled to the output). */
  box: PixelRect;
  lines: TitleLine[];
  align: TitleAlign;
  color: string;
  /** Pixels after every character. */
  letterSpacing: number;
  /** CSS family list, the custom family first. */
  family: string;
  weight: number;
  italic: boolean;
  shadow: TextShadow | null;
}

/** A paragraph's lines at `width`: greedy breaks after spaces; a word wider than the box stays whole. */
export function wrapParagraph(text: string, width: number, widthOf: (text: string) => number): string[] {
  const lead = /^\s*/.exec(text)?.[0] ?? '';
  const words = text.slice(lead.length).match(/\S+\s*/g) ?? [];
  if (!words.length) return [text.trimEnd()];
  words[0] = lead + words[0];
  const lines: string[] = [];
  let line = '';
  for (const word of words) {
    const candidate = line + word;
    // Spaces at a line's end hang outside the box, so they never force a break.
    if (line && widthOf(candidate.trimEnd()) > width + 1e-6) {
      lines.push(line.trimEnd());
      line = word;
    } else {
      line = candidate;
    }
  }
  lines.push(line.trimEnd());
  return lines;
}

/** Hard lines of a text; a final line break adds no empty line, as in a pre-wrap block. */
function paragraphs(text: string): string[] {
  const parts = text.replace(/\r\n?/g, '\n').split('\n');
  if (parts.length > 1 && parts[parts.length - 1] === '') parts.pop();
  return parts;
}

/** The title block's type: what the designer's CSS and both printers share. */
export interface TitleStyle {
  /** Title font size. */
  T: number;
  family: string;
  weight: number;
  italic: boolean;
  color: string;
  /** Pixels after every character: the preset's points at `dpi`. */
  letterSpacing: number;
  upperCase: boolean;
  align: TitleAlign;
  shadow: TextShadow | null;
}

/** The title block's type on a cover `height` pixels high at `dpi` pixels per inch. */
export function titleStyle(cover: CoverSpread, height: number, dpi: number): TitleStyle {
  const preset = coverFontPreset(cover.vibe);
  const T = height * 0.085 * numberOr(cover.titleScale, 1);
  return {
    T,
    family: coverFontFamily(preset, cover.customFont),
    weight: numberOr(cover.fontWeight, preset.weight),
    italic: cover.fontItalic === true,
    color: cover.textColor || preset.color,
    letterSpacing: (preset.spacing * dpi) / 72,
    upperCase: preset.upperCase,
    align: cover.textAlign === 'left' || cover.textAlign === 'right' ? cover.textAlign : 'center',
    shadow: coverTextShadow(cover, T),
  };
}

/** The CSS font of the title block at `size` pixels. */
export const titleFont = (style: Pick<TitleStyle, 'family' | 'weight' | 'italic'>, size: number) =>
  `${style.italic ? 'italic ' : ''}${style.weight} ${size}px ${style.family}`;

export function planTitleBlock(settings: { size?: string }, cover: CoverSpread, dpi: number, measure: MeasureText): TitleBlock {
  const g = coverGeometry(settings.size, cover.spineWidth);
  const width = g.W * dpi;
  const height = g.H * dpi;
  const style = titleStyle(cover, height, dpi);
  const { T, family, weight, italic, letterSpacing, align } = style;
  const S = T * SUB_LINE_SIZE;
  const upper = (text: string) => (style.upperCase ? text.toUpperCase() : text);
  const fontAt = (size: number) => titleFont(style, size);

  // The title's block is there even when empty (no lines, no height); the others only with text.
  const title = typeof cover.title === 'string' ? cover.title : '';
  const eventName = typeof cover.eventName === 'string' ? cover.eventName : '';
  const date = typeof cover.date === 'string' ? cover.date : '';
  const blocks = [
    { text: upper(title), size: T, lineHeight: TITLE_LINE_HEIGHT * T, margin: 0, opacity: 1 },
    ...(eventName ? [{ text: upper(eventName), size: S, lineHeight: SUB_LINE_HEIGHT * S, margin: EVENT_MARGIN * T, opacity: 1 }] : []),
    ...(date ? [{ text: date, size: S, lineHeight: SUB_LINE_HEIGHT * S, margin: DATE_MARGIN * T, opacity: DATE_OPACITY }] : []),
  ].map((block) => ({ ...block, font: fontAt(block.size), paragraphs: block.text ? paragraphs(block.text) : [] }));

  const widthOf = (text: string, font: string) => measure(text, font, letterSpacing).width;
  const maxContent = Math.max(0, ...blocks.flatMap((b) => b.paragraphs.map((p) => widthOf(p.trimEnd(), b.font))));
  const boxWidth = Math.min(maxContent, TITLE_MAX_WIDTH * g.frontPage.w * dpi);
  const wrapped = blocks.map((b) => ({ ...b, lines: b.paragraphs.flatMap((p) => wrapParagraph(p, boxWidth, (t) => widthOf(t, b.font))) }));
  const boxHeight = wrapped.reduce((sum, b) => sum + b.margin + b.lines.length * b.lineHeight, 0);
  const box = {
    x: (numberOr(cover.textPos?.x, 75) / 100) * width - boxWidth / 2,
    y: (numberOr(cover.textPos?.y, 50) / 100) * height - boxHeight / 2,
    w: boxWidth,
    h: boxHeight,
  };

  const lines: TitleLine[] = [];
  let top = box.y;
  for (const b of wrapped) {
    top += b.margin;
    for (const text of b.lines) {
      const m = measure(text, b.font, letterSpacing);
      // CSS centres the font's ascent plus descent in the line box (half the leading above).
      const y = top + (b.lineHeight - (m.ascent + m.descent)) / 2 + m.ascent;
      const overflows = m.width > box.w + 1e-6;
      const lineAlign: TitleAlign = overflows ? 'left' : align;
      const x = lineAlign === 'left' ? box.x : lineAlign === 'right' ? box.x + box.w : box.x + box.w / 2;
      lines.push({ text, size: b.size, font: b.font, x, align: lineAlign, y, width: m.width, opacity: b.opacity });
      top += b.lineHeight;
    }
  }
  return {
    box,
    lines,
    align,
    color: style.color,
    letterSpacing,
    family,
    weight,
    italic,
    shadow: style.shadow,
  };
}
