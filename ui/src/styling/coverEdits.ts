// Every change to the cover goes through one operation: a patch merged into the cover spread,
// one undo step (live drags set the list live and commit it on release instead).
import type { CoverSpread, CustomFont, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { defineOperation } from '../editor/operation';

export type CoverPatch = Partial<Omit<CoverSpread, 'id' | 'isCover'>>;

/** The list with the patch merged into the cover; the same list when nothing would change. */
export function spreadsWithCover(spreads: readonly Spread[], patch: CoverPatch): Spread[] {
  const index = spreads.findIndex((spread) => isCoverSpread(spread));
  if (index < 0) return spreads as Spread[];
  const cover = spreads[index] as CoverSpread;
  const changed = (Object.keys(patch) as (keyof CoverPatch)[]).some((key) => !Object.is(cover[key], patch[key]));
  if (!changed) return spreads as Spread[];
  const next = spreads.slice();
  next[index] = { ...cover, ...patch };
  return next;
}

export const updateCover = defineOperation<CoverPatch>({
  name: 'updateCover',
  history: 'step',
  enabled: (document) => document.spreads.some((spread) => isCoverSpread(spread)),
  perform(document, _context, patch) {
    const spreads = spreadsWithCover(document.spreads, patch);
    return spreads === document.spreads ? null : { spreads };
  },
});

/** A preset typeface: its own colour, no custom font; weight and italics stay. */
export const presetPatch = (index: number): CoverPatch => ({ vibe: index, textColor: null, customFont: null });
export const installedFamilyPatch = (name: string): CoverPatch => ({ customFont: { name, data: null } });
export const uploadedFontPatch = (font: CustomFont): CoverPatch => ({ customFont: font });

export type CoverSide = 'front' | 'back';

/** A photo set on a side: centred, unzoomed, upright; a back photo shows as the back's fill. */
export function coverPhotoPatch(cover: CoverSpread, side: CoverSide, photo: PhotoRecord): CoverPatch {
  const patch: CoverPatch =
    side === 'back'
      ? { backImageId: photo.id, backCrop: { x: 0, y: 0 }, backScale: 1, backRotation: 0, backFlipH: false, backFlipV: false, backMode: 'photo' }
      : { frontImageId: photo.id, frontCrop: { x: 0, y: 0 }, frontScale: 1, frontRotation: 0, frontFlipH: false, frontFlipV: false };
  const other = side === 'back' ? cover.frontImageId : cover.backImageId;
  if (other) patch.spineMode = 'front';
  return patch;
}

/**
 * Selected pool photos placed on the cover: two or more put the first on the front and the
 * second on the back; one goes to the given side (the front when none is given).
 */
export const placePhotosOnCover = defineOperation<{ photos: readonly PhotoRecord[]; side?: CoverSide }>({
  name: 'placePhotosOnCover',
  history: 'step',
  perform(document, _context, { photos, side = 'front' }) {
    const cover = document.spreads.find((spread) => isCoverSpread(spread)) as CoverSpread | undefined;
    if (!cover || photos.length === 0) return null;
    let patch: CoverPatch;
    if (photos.length >= 2) {
      const withFront = { ...cover, ...coverPhotoPatch(cover, 'front', photos[0]) };
      patch = { ...coverPhotoPatch(cover, 'front', photos[0]), ...coverPhotoPatch(withFront, 'back', photos[1]) };
    } else {
      patch = coverPhotoPatch(cover, side, photos[0]);
    }
    return { spreads: spreadsWithCover(document.spreads, patch), selectedPhotoIds: [] };
  },
});

/** "Replace Image…" on a cover side: the picked photo joins the pool and takes the side. */
export const replaceCoverPhoto = defineOperation<{ side: CoverSide; photo: PhotoRecord }>({
  name: 'replaceCoverPhoto',
  history: 'step',
  perform(document, _context, { side, photo }) {
    const cover = document.spreads.find((spread) => isCoverSpread(spread)) as CoverSpread | undefined;
    if (!cover) return null;
    const spreads = spreadsWithCover(document.spreads, coverPhotoPatch(cover, side, photo));
    const photos = document.photos.some((candidate) => candidate.id === photo.id) ? undefined : [...document.photos, photo];
    return { spreads, ...(photos ? { photos } : {}), selectedPhotoIds: [], message: { text: 'Image replaced', type: 'success' } };
  },
});

/** Mirroring a side's photo from its menu. */
export function flipPhotoPatch(cover: CoverSpread, side: CoverSide, axis: 'flipH' | 'flipV'): CoverPatch {
  const key = side === 'back' ? (axis === 'flipH' ? 'backFlipH' : 'backFlipV') : axis === 'flipH' ? 'frontFlipH' : 'frontFlipV';
  return { [key]: !cover[key] };
}

/** Removing a side's photo; a back without its photo shows its colour. */
export const clearPhotoPatch = (side: CoverSide): CoverPatch =>
  side === 'back' ? { backImageId: null, backMode: 'color' } : { frontImageId: null };

/** Exchanges the two sides' photos with their crop, zoom, rotation and mirroring; the back shows its photo. */
export function swapPhotosPatch(cover: CoverSpread): CoverPatch {
  return {
    backImageId: cover.frontImageId,
    frontImageId: cover.backImageId,
    backCrop: cover.frontCrop,
    frontCrop: cover.backCrop,
    backScale: cover.frontScale,
    frontScale: cover.backScale,
    backRotation: cover.frontRotation,
    frontRotation: cover.backRotation,
    backFlipH: cover.frontFlipH,
    frontFlipH: cover.backFlipH,
    backFlipV: cover.frontFlipV,
    frontFlipV: cover.backFlipV,
    backMode: 'photo',
  };
}
