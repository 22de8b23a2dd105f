// How many pixels each photo of a spread needs at the export resolution, so originals are
// decoded no larger than their largest use on the spread (never smaller: a frame gets every
// pixel the original can give it).
import type { AlbumSettings, CoverSpread, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { photoOf, type PhotosById } from '../documents/photoTable';
import { logoSize, placeCoverPhoto, planCover } from './coverPlan';
import { placePhoto, planInnerSpread } from './innerSpreadPlan';

export interface PhotoNeed {
  photo: PhotoRecord;
  /** The width, in pixels of the decoded image, that the largest use of a photo of natural size iw × ih draws. */
  widthFor(iw: number, ih: number): number;
}

type Use = (iw: number, ih: number) => number;

type Needs = Map<string, { photo: PhotoRecord; uses: Use[] }>;

function collect(needs: Needs, photos: PhotosById, photoId: string | null | undefined, use: Use) {
  const photo = photoOf(photos, photoId);
  if (!photo) return;
  const entry = needs.get(photo.id) ?? { photo, uses: [] };
  entry.uses.push(use);
  needs.set(photo.id, entry);
}

/** The photos a spread draws, by photo id, each with the width its largest use needs. */
export function spreadPhotoNeeds(
  settings: Pick<AlbumSettings, 'size' | 'cornerRadius'>,
  spread: Spread,
  dpi: number,
  photos: PhotosById,
): Map<string, PhotoNeed> {
  const needs: Needs = new Map();
  if (isCoverSpread(spread)) {
    const cover = spread as CoverSpread;
    const plan = planCover(settings, cover, dpi);
    for (const side of [plan.backPhoto, plan.frontPhoto]) {
      if (side) collect(needs, photos, side.photoId, (iw, ih) => placeCoverPhoto(cover, side.side, side.region, iw, ih, dpi).dw);
    }
    if (plan.logo) {
      const side = plan.logo.side;
      collect(needs, photos, plan.logo.photoId, (iw, ih) => logoSize(side, iw / ih).w);
    }
  } else {
    const plan = planInnerSpread(settings, spread as InnerSpread, dpi);
    for (const f of plan.frames) {
      collect(needs, photos, f.photoId, (iw, ih) => {
        const p = placePhoto(f.frame, f.rect, plan.k, iw, ih);
        return Math.abs(p.sx) * p.dw;
      });
    }
  }
  const out = new Map<string, PhotoNeed>();
  for (const [id, { photo, uses }] of needs) {
    out.set(id, { photo, widthFor: (iw, ih) => Math.max(...uses.map((use) => use(iw, ih))) });
  }
  return out;
}

/** The size to decode an image of natural size iw × ih to: reduced to the need, never enlarged. */
export function decodeSize(iw: number, ih: number, neededWidth: number): { w: number; h: number } {
  const w = Math.ceil(neededWidth);
  if (!(w > 0) || w >= iw) return { w: iw, h: ih };
  return { w, h: Math.max(1, Math.round((ih * w) / iw)) };
}

/**
 * The long side, in pixels, to ask the native rendition engine for: the width the largest use
 * needs for the record's proportion, turned into the longer side. 0 (the photo's own size) when
 * the record has no usable proportion.
 */
export function exportLongSide(need: PhotoNeed, aspectRatio: number): number {
  if (!(aspectRatio > 0) || !Number.isFinite(aspectRatio)) return 0;
  const width = need.widthFor(aspectRatio, 1);
  if (!(width > 0) || !Number.isFinite(width)) return 0;
  return Math.ceil(Math.max(width, width / aspectRatio));
}
