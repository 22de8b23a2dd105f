// Text that a lab's trim may cut: the cover's title block and logo, and (when the export numbers
// its photos) the number badges, each measured where the print draws it and held against the
// album's safe area inside the trim. Pure: the caller supplies the text measure.
import type { AlbumDocument, CoverSpread, InnerSpread, PageKey } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { coverGeometry } from '../layout/coverGeometry';
import type { CoverSide, PhotoPlace } from '../layout/printResolution';
import { boxInside, safeAreaOf, type Box } from '../layout/safeArea';
import { logoSize, planCover, planTitleBlock, type MeasureText } from './coverPlan';
import { planInnerSpread } from './innerSpreadPlan';
import { badgeLayout } from './numberBadge';

export type SafeAreaItem = 'title' | 'logo' | 'photo numbers';

export interface SafeAreaFinding {
  spreadId: string;
  page: PhotoPlace;
  item: SafeAreaItem;
}

const box = (x: number, y: number, w: number, h: number): Box => ({ left: x, top: y, right: x + w, bottom: y + h });

/** The cover side a point of the sheet (pixels across at `dpi`) lies on. */
function sideAt(cover: CoverSpread, size: string, x: number, dpi: number): CoverSide {
  const g = coverGeometry(size, cover.spineWidth);
  return x < (g.spineRect.x + g.spineRect.w / 2) * dpi ? 'back' : 'front';
}

function coverFindings(document: AlbumDocument, cover: CoverSpread, dpi: number, measure: MeasureText): SafeAreaFinding[] {
  const { size } = document.settings;
  const g = coverGeometry(size, cover.spineWidth);
  const s = safeAreaOf(document.settings);
  const safe: Box = { left: (g.trimLeft + s) * dpi, top: s * dpi, right: (g.trimRight - s) * dpi, bottom: (g.H - s) * dpi };
  const out: SafeAreaFinding[] = [];
  const block = planTitleBlock(document.settings, cover, dpi, measure);
  if (block.lines.length) {
    // A line wider than the box runs past it; its own extent counts.
    let { left, top, right, bottom } = box(block.box.x, block.box.y, block.box.w, block.box.h);
    for (const line of block.lines) {
      const start = line.align === 'left' ? line.x : line.align === 'right' ? line.x - line.width : line.x - line.width / 2;
      left = Math.min(left, start);
      right = Math.max(right, start + line.width);
    }
    if (!boxInside({ left, top, right, bottom }, safe)) out.push({ spreadId: cover.id, page: sideAt(cover, size, (left + right) / 2, dpi), item: 'title' });
  }
  const logo = planCover(document.settings, cover, dpi).logo;
  const logoPhoto = logo && document.photos.find((photo) => photo.id === logo.photoId);
  if (logo && logoPhoto) {
    const drawn = logoSize(logo.side, logoPhoto.aspectRatio > 0 ? logoPhoto.aspectRatio : 1);
    if (!boxInside(box(logo.cx - drawn.w / 2, logo.cy - drawn.h / 2, drawn.w, drawn.h), safe)) {
      out.push({ spreadId: cover.id, page: sideAt(cover, size, logo.cx, dpi), item: 'logo' });
    }
  }
  return out;
}

/** Pages whose number badges reach into the band along the spread's outer trim (the crease is no trim). */
function badgeFindings(document: AlbumDocument, spread: InnerSpread, dpi: number, measure: MeasureText): SafeAreaFinding[] {
  const plan = planInnerSpread(document.settings, spread, dpi);
  const s = safeAreaOf(document.settings) * dpi;
  const half = plan.width / 2;
  const pages: Record<PageKey, Box> = {
    left: { left: s, top: s, right: half, bottom: plan.height - s },
    right: { left: half, top: s, right: plan.width - s, bottom: plan.height - s },
  };
  const found = new Set<PageKey>();
  for (const frame of plan.frames) {
    if (frame.number === null) continue;
    const badge = badgeLayout(frame.number, frame.rect.x, frame.rect.y, plan.height, (text, font) => measure(text, font, 0).width);
    const page: PageKey = frame.rect.x < half ? 'left' : 'right';
    const shape = box(badge.left, badge.top, badge.width, badge.height);
    // A badge drawn across the crease is held against the trim of both pages together.
    const room = shape.right > half && shape.left < half ? { ...pages.left, right: pages.right.right } : pages[page];
    if (!boxInside(shape, room)) found.add(page);
  }
  return (['left', 'right'] as PageKey[]).filter((page) => found.has(page)).map((page) => ({ spreadId: spread.id, page, item: 'photo numbers' }));
}

/** Everything outside the safe area, in album order; badges only when the export numbers photos. */
export function textOutsideSafeArea(document: AlbumDocument, options: { numbers: boolean; dpi: number; measure: MeasureText }): SafeAreaFinding[] {
  const out: SafeAreaFinding[] = [];
  for (const spread of document.spreads) {
    if (isCoverSpread(spread)) out.push(...coverFindings(document, spread, options.dpi, options.measure));
    else if (options.numbers) out.push(...badgeFindings(document, spread, options.dpi, options.measure));
  }
  return out;
}
