// The "Editorial" style: six named compositions that show photos whole (or
// nearly so) inside generous boxes, with a lead or closing photo alone on a page.
import { clamp, positiveOr } from './numbers';
import { parseSize, spacingValue } from './size';
import { arrangePage } from './smartLayouts';
import type { EditorialFrame, EditorialVariation, LayoutOptions, LayoutPhoto, Rect } from './types';

type Split = 'lead' | 'closing' | 'even';
type BoxFractions = readonly [x: number, y: number, w: number, h: number];

interface Composition {
  name: string;
  split: Split;
  left: BoxFractions;
  right: BoxFractions;
}

export const EDITORIAL_COMPOSITIONS: readonly Composition[] = [
  { name: 'Lead Story', split: 'lead', left: [0.03, 0.04, 0.94, 0.92], right: [0.08, 0.1, 0.84, 0.8] },
  { name: 'Paired Panels', split: 'even', left: [0.08, 0.08, 0.84, 0.84], right: [0.08, 0.08, 0.84, 0.84] },
  { name: 'Wide Narrative', split: 'even', left: [0, 0.18, 1, 0.64], right: [0, 0.18, 1, 0.64] },
  { name: 'Opening Frame', split: 'lead', left: [0, 0, 1, 1], right: [0.14, 0.14, 0.72, 0.72] },
  { name: 'Vertical Study', split: 'even', left: [0.14, 0.04, 0.72, 0.92], right: [0.14, 0.04, 0.72, 0.92] },
  { name: 'Closing Frame', split: 'closing', left: [0.14, 0.14, 0.72, 0.72], right: [0, 0, 1, 1] },
];

/** Penalty added when a frame's orientation disagrees with its photo's. */
const ORIENTATION_PENALTY = 4;

/** How many of n photos go to the left page. */
export function leftPhotoCount(n: number, split: Split): number {
  const lead = n <= 6 ? 1 : Math.ceil(n / 3);
  const count = split === 'lead' ? lead : split === 'closing' ? n - lead : Math.ceil(n / 2);
  return n === 1 ? 1 : clamp(count, 1, n - 1);
}

/** A photo's own aspect (its layout override and square flag do not count here). */
const photoAspect = (photo: LayoutPhoto | undefined): number => positiveOr(photo?.aspectRatio, 1);

/** The page's spacing as editorial placement reads it: margins clamped, half gaps as they are. */
interface EditorialPage {
  /** Page ratio W ÷ H: a frame w% × h% has true aspect (w ÷ h) × d. */
  d: number;
  content: Rect;
  gX: number;
  gY: number;
  size: string | undefined;
}

function editorialPage(options: LayoutOptions): EditorialPage {
  const { width, height } = parseSize(options.size);
  const mx = clamp(spacingValue(options.spacing, 'mX'), 0, 40);
  const my = clamp(spacingValue(options.spacing, 'mY'), 0, 40);
  return {
    d: width / height,
    content: { x: mx, y: my, w: 100 - 2 * mx, h: 100 - 2 * my },
    gX: spacingValue(options.spacing, 'gX'),
    gY: spacingValue(options.spacing, 'gY'),
    size: options.size,
  };
}

function boxOnPage([fx, fy, fw, fh]: BoxFractions, content: Rect): Rect {
  return {
    x: content.x + fx * content.w,
    y: content.y + fy * content.h,
    w: fw * content.w,
    h: fh * content.h,
  };
}

const frame = (photoIndex: number, x: number, y: number, w: number, h: number): EditorialFrame => ({
  photoIndex,
  x,
  y,
  w,
  h,
  preserveAspect: false,
});

/** Largest block of relative aspect rho that fits the box: [width, height]. */
function fitBlock(box: Rect, rho: number): [number, number] {
  let width = Math.min(box.w, box.h * rho);
  let height = width / rho;
  if (height > box.h) {
    height = box.h;
    width = height * rho;
  }
  return [width, height];
}

function placeOne(box: Rect, rho: number, first: number): EditorialFrame[] {
  const [width, height] = fitBlock(box, rho);
  return [frame(first, box.x + (box.w - width) / 2, box.y + (box.h - height) / 2, width, height)];
}

function placeTwo(box: Rect, [r1, r2]: number[], page: EditorialPage, first: number): EditorialFrame[] {
  const rs = r1 + r2;
  const [ws, hs] = fitBlock(box, rs);
  const rt = 1 / (1 / r1 + 1 / r2);
  let ht = Math.min(box.h, box.w / rt);
  let wt = ht * rt;
  if (wt > box.w) {
    wt = box.w;
    ht = wt / rt;
  }
  const sideBySide =
    r1 <= 1 && r2 <= 1 ? true : r1 >= 1.2 && r2 >= 1.2 ? false : ws * hs >= 0.85 * wt * ht;
  if (sideBySide) {
    const g = Math.min(page.gX, 0.1 * ws);
    const w1 = ((ws - g) * r1) / rs;
    const w2 = ws - g - w1;
    const x = box.x + (box.w - ws) / 2;
    const y = box.y + (box.h - hs) / 2;
    return [frame(first, x, y, w1, hs), frame(first + 1, x + w1 + g, y, w2, hs)];
  }
  const g = Math.min(page.gY, 0.1 * ht);
  const h1 = ((ht - g) * (1 / r1)) / (1 / r1 + 1 / r2);
  const h2 = ht - g - h1;
  const x = box.x + (box.w - wt) / 2;
  const y = box.y + (box.h - ht) / 2;
  return [frame(first, x, y, wt, h1), frame(first + 1, x, y + h1 + g, wt, h2)];
}

function placeThree(box: Rect, [r1, r2, r3]: number[], page: EditorialPage, first: number): EditorialFrame[] {
  if (r1 <= 1.1 && r2 <= 1.1 && r3 <= 1.1) {
    const rs = r1 + r2 + r3;
    const [ws, hs] = fitBlock(box, rs);
    const g = Math.min(page.gX, 0.05 * ws);
    const w1 = ((ws - 2 * g) * r1) / rs;
    const w2 = ((ws - 2 * g) * r2) / rs;
    const w3 = ws - 2 * g - w1 - w2;
    const x = box.x + (box.w - ws) / 2;
    const y = box.y + (box.h - hs) / 2;
    return [
      frame(first, x, y, w1, hs),
      frame(first + 1, x + w1 + g, y, w2, hs),
      frame(first + 2, x + w1 + g + w2 + g, y, w3, hs),
    ];
  }
  // The first photo stands at the left, the other two stacked at its right.
  const j = 1 / r2 + 1 / r3;
  const rr = 1 / j;
  const rs = r1 + rr;
  const [ws, hs] = fitBlock(box, rs);
  const gh = Math.min(page.gX, 0.08 * ws);
  const gv = Math.min(page.gY, 0.08 * hs);
  const wl = ((ws - gh) * r1) / rs;
  const wr = ws - gh - wl;
  const hUpper = ((hs - gv) * (1 / r2)) / j;
  const hLower = hs - gv - hUpper;
  const x = box.x + (box.w - ws) / 2;
  const y = box.y + (box.h - hs) / 2;
  const xr = x + wl + gh;
  return [
    frame(first, x, y, wl, hs),
    frame(first + 1, xr, y, wr, hUpper),
    frame(first + 2, xr, y + hUpper + gv, wr, hLower),
  ];
}

/** Four or more photos: the single-page search inside the box, least cropped candidate. */
function placeMany(box: Rect, photos: readonly LayoutPhoto[], page: EditorialPage, first: number): EditorialFrame[] {
  const boxRatio = (box.w * page.d) / box.h;
  // Editorial frames follow the photos' own aspects: no square treatment here either.
  const ownAspects = photos.map((photo) => ({ aspectRatio: photo.aspectRatio }));
  const candidates = arrangePage(ownAspects, {
    size: `${box.w * page.d}x${box.h}`,
    spacing: {
      mX: 0,
      mY: 0,
      gX: box.w === 0 ? 0 : (page.gX / box.w) * 100,
      gY: box.h === 0 ? 0 : (page.gY / box.h) * 100,
    },
  });
  let best: EditorialFrame[] = [];
  let bestPenalty = Infinity;
  for (const candidate of candidates) {
    let penalty = 0;
    for (const placed of candidate) {
      const a = photoAspect(photos[placed.photoIndex]);
      const f = (placed.w / placed.h) * boxRatio;
      const disagree = (a < 0.9 && f > 1.1) || (a > 1.1 && f < 0.9);
      penalty += Math.abs(Math.log(f / a)) + (disagree ? ORIENTATION_PENALTY : 0);
    }
    if (penalty < bestPenalty || best.length === 0) {
      bestPenalty = penalty;
      best = candidate;
    }
  }
  return best.map((placed) => ({
    ...placed,
    photoIndex: placed.photoIndex + first,
    x: box.x + (placed.x / 100) * box.w,
    y: box.y + (placed.y / 100) * box.h,
    w: (placed.w / 100) * box.w,
    h: (placed.h / 100) * box.h,
  }));
}

function placeGroup(box: Rect, photos: readonly LayoutPhoto[], page: EditorialPage, first: number): EditorialFrame[] {
  const rhos = photos.map((photo) => photoAspect(photo) / page.d);
  switch (photos.length) {
    case 0:
      return [];
    case 1:
      return placeOne(box, rhos[0], first);
    case 2:
      return placeTwo(box, rhos, page, first);
    case 3:
      return placeThree(box, rhos, page, first);
    default:
      return placeMany(box, photos, page, first);
  }
}

/** The six editorial variations in their fixed order; none for no photos. */
export function editorialLayouts(photos: readonly LayoutPhoto[], options: LayoutOptions): EditorialVariation[] {
  const n = photos.length;
  if (n === 0) return [];
  const page = editorialPage(options);
  return EDITORIAL_COMPOSITIONS.map((composition) => {
    const leftCount = leftPhotoCount(n, composition.split);
    const left = placeGroup(boxOnPage(composition.left, page.content), photos.slice(0, leftCount), page, 0);
    const right = placeGroup(boxOnPage(composition.right, page.content), photos.slice(leftCount), page, leftCount);
    return {
      name: composition.name,
      style: 'editorial',
      left,
      right,
      leftCount: left.length,
      rightCount: right.length,
      spacingApplied: true,
    };
  });
}
