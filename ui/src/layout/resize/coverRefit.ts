// The cover re-fitted to a new album size. Its photos stay centred on the same point in their
// regions; the title and logo stay at the same place of the panel they sit on (back, spine or
// front), written again in percent of the new cover; the title's size follows the cover's height
// by its own rule, and the logo keeps its size in proportion to that height too.
import type { CoverPoint, CoverSpread, Crop } from '../../documents/albumTypes';
import { coverGeometry, type CoverGeometry } from '../coverGeometry';
import { clamp, finiteOr } from '../numbers';
import { coverImageBox } from '../photoFit';
import type { AspectOf } from './pageRefit';

/** Logo size factor limits (the corner drag's range). */
const LOGO_SCALE = { min: 0.2, max: 6 };

export type CoverSide = 'front' | 'back';

/** The cover region a side's photo fills, in inches (the front wraps the spine unless it is coloured). */
export function coverPhotoRegion(g: CoverGeometry, cover: Pick<CoverSpread, 'spineMode'>, side: CoverSide) {
  if (side === 'back') return { rw: g.back.w, rh: g.back.h };
  const wraps = (cover.spineMode ?? 'front') === 'front';
  return wraps ? { rw: g.W - g.spineRect.x, rh: g.H } : { rw: g.front.w, rh: g.front.h };
}

function recentredCoverCrop(cover: CoverSpread, side: CoverSide, before: CoverGeometry, after: CoverGeometry, aspect: number): Crop {
  const scale = side === 'front' ? cover.frontScale : cover.backScale;
  const rotation = side === 'front' ? cover.frontRotation : cover.backRotation;
  const crop = side === 'front' ? cover.frontCrop : cover.backCrop;
  const old = coverImageBox(coverPhotoRegion(before, cover, side), aspect, scale, crop, rotation);
  const fresh = coverImageBox(coverPhotoRegion(after, cover, side), aspect, scale, null, rotation);
  const k = old.iw > 0 ? fresh.iw / old.iw : 1;
  return coverImageBox(coverPhotoRegion(after, cover, side), aspect, scale, { x: old.crop.x * k, y: old.crop.y * k }, rotation).crop;
}

/** The cover's panels across its width, in inches: turn-in, back page, spine, front page, turn-in. */
const panels = (g: CoverGeometry): [number, number][] => [
  [0, g.trimLeft],
  [g.backPage.x, g.backPage.x + g.backPage.w],
  [g.spineRect.x, g.spineRect.x + g.spineRect.w],
  [g.frontPage.x, g.frontPage.x + g.frontPage.w],
  [g.trimRight, g.W],
];

/** A point in percent of the old cover, at the same place of its panel on the new cover. */
export function movedCoverPoint(point: CoverPoint | undefined, fallbackX: number, before: CoverGeometry, after: CoverGeometry): CoverPoint {
  const x = (finiteOr(point?.x, fallbackX) / 100) * before.W;
  const y = finiteOr(point?.y, 50);
  const from = panels(before);
  const to = panels(after);
  let index = from.findIndex(([start, end]) => x >= start && x <= end);
  if (index < 0) index = x < 0 ? 0 : to.length - 1;
  const [start, end] = from[index];
  const share = end > start ? (x - start) / (end - start) : 0.5;
  const [newStart, newEnd] = to[index];
  return { x: ((newStart + share * (newEnd - newStart)) / after.W) * 100, y };
}

export function refitCover(cover: CoverSpread, oldSize: string, newSize: string, aspectOf: AspectOf): CoverSpread {
  const before = coverGeometry(oldSize, cover.spineWidth);
  const after = coverGeometry(newSize, cover.spineWidth);
  const aspect = (id: string | null) => (id ? finiteOr(aspectOf(id), 1) : 1);
  const logoScale = finiteOr(cover.logoScale, 1) * (after.H / before.H) * (before.backPage.w / after.backPage.w);
  return {
    ...cover,
    frontCrop: cover.frontImageId ? recentredCoverCrop(cover, 'front', before, after, aspect(cover.frontImageId)) : cover.frontCrop,
    backCrop: cover.backImageId ? recentredCoverCrop(cover, 'back', before, after, aspect(cover.backImageId)) : cover.backCrop,
    textPos: movedCoverPoint(cover.textPos, 75, before, after),
    logoPos: movedCoverPoint(cover.logoPos, 50, before, after),
    logoScale: Math.round(clamp(logoScale, LOGO_SCALE.min, LOGO_SCALE.max) * 100) / 100,
  };
}
