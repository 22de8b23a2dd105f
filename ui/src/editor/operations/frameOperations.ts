// Edits the spread canvas makes to frames. Each addresses its spread and frames by id as they
// were when the gesture started; a target that is gone makes the operation do nothing.
import type { AlbumDocument, Crop, Frame, InnerSpread, PageKey, PhotoRecord, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { photoOf, photosById, type PhotosById } from '../../documents/photoTable';
import { frameCrop } from '../../layout/photoFit';
import { innerSpreadById, withSpread } from '../../layout/spreadEdits';
import { fitPage, spacingFromSettings } from '../../layout';
import { pageHeightRef } from '../../layout/size';
import { round1 } from '../../layout/numbers';
import { frameIdForPage } from '../../documents/identifiers';
import { defineOperation } from '../operation';
import { releaseFrames } from '../canvas/frameRelease';
import type { Rect } from '../canvas/frameGestures';

export interface FrameAddress {
  page: PageKey;
  id: string;
}

/** The spreads with one inner spread changed, or null when it is gone or the change made nothing. */
function changedSpread(document: AlbumDocument, spreadId: string, change: (spread: InnerSpread) => InnerSpread | null): Spread[] | null {
  const spread = innerSpreadById(document.spreads, spreadId);
  if (!spread) return null;
  const next = change(spread);
  if (!next || next === spread) return null;
  return withSpread(document.spreads, spreadId, next);
}

/** The spread with one frame replaced; null when the frame is gone or unchanged. */
function withFrame(spread: InnerSpread, { page, id }: FrameAddress, change: (frame: Frame) => Frame | null): InnerSpread | null {
  const frames = spread[page] ?? [];
  const index = frames.findIndex((frame) => frame.id === id);
  if (index < 0) return null;
  const next = change(frames[index]);
  if (!next || next === frames[index]) return null;
  const page2 = [...frames];
  page2[index] = next;
  return { ...spread, [page]: page2 };
}

/** The frame with its crop limited to its photo's proportion; the same frame when the crop already fits. */
export function reclamped(frame: Frame, pageHeight: number, photos: PhotosById): Frame {
  const photo = photoOf(photos, frame.imageId);
  if (!photo) return frame;
  const crop = frameCrop(frame, pageHeight, photo.aspectRatio);
  return crop.x === frame.crop?.x && crop.y === frame.crop?.y ? frame : { ...frame, crop };
}

/** Move, resize and group resize on release: the rectangles written, frames crossing the crease moved over. */
export const placeFrames = defineOperation<{ spreadId: string; changes: { page: PageKey; id: string; rect: Rect }[] }>({
  name: 'placeFrames',
  history: 'step',
  perform(document, _context, { spreadId, changes }) {
    const height = pageHeightRef(document.settings.size);
    const spreads = changedSpread(document, spreadId, (spread) => {
      const moved = changes.filter(({ page, id, rect }) => {
        const frame = spread[page]?.find((candidate) => candidate.id === id);
        return frame && (frame.x !== rect.x || frame.y !== rect.y || frame.w !== rect.w || frame.h !== rect.h);
      });
      return moved.length ? releaseFrames(spread, changes, height, photosById(document.photos)) : null;
    });
    return spreads && { spreads };
  },
});

/** A pan's crop written on release. */
export const setFrameCrop = defineOperation<{ spreadId: string; frame: FrameAddress; crop: Crop }>({
  name: 'setFrameCrop',
  history: 'step',
  perform(document, _context, { spreadId, frame: address, crop }) {
    const spreads = changedSpread(document, spreadId, (spread) =>
      withFrame(spread, address, (frame) => (frame.crop.x === crop.x && frame.crop.y === crop.y ? null : { ...frame, crop })),
    );
    return spreads && { spreads };
  },
});

export const MIN_PHOTO_SCALE = 1;
export const MAX_PHOTO_SCALE = 3;

/** "Zoom In Photo" / "Zoom Out Photo": scale by a step within 1 … 3, the crop re-clamped. */
export const zoomFramePhoto = defineOperation<{ spreadId: string; frame: FrameAddress; step: number }>({
  name: 'zoomFramePhoto',
  history: 'step',
  perform(document, _context, { spreadId, frame: address, step }) {
    const height = pageHeightRef(document.settings.size);
    const spreads = changedSpread(document, spreadId, (spread) =>
      withFrame(spread, address, (frame) => {
        const scale = frame.scale ?? 1;
        const next = round1(Math.min(MAX_PHOTO_SCALE, Math.max(MIN_PHOTO_SCALE, scale + step)));
        if (!frame.imageId || next === scale) return null;
        return reclamped({ ...frame, scale: next }, height, photosById(document.photos));
      }),
    );
    return spreads && { spreads };
  },
});

/** A rotation by a step, kept within −180 (exclusive) … 180. */
export function rotatedBy(rotation: number, step: number): number {
  let next = round1(rotation + step);
  if (next <= -180) next += 360;
  else if (next > 180) next -= 360;
  return round1(next);
}

/** "Rotate left 1° (straighten)" / "Rotate right 1° (straighten)". */
export const rotateFramePhoto = defineOperation<{ spreadId: string; frame: FrameAddress; step: number }>({
  name: 'rotateFramePhoto',
  history: 'step',
  perform(document, _context, { spreadId, frame: address, step }) {
    const height = pageHeightRef(document.settings.size);
    const spreads = changedSpread(document, spreadId, (spread) =>
      withFrame(spread, address, (frame) =>
        frame.imageId ? reclamped({ ...frame, rotation: rotatedBy(frame.rotation ?? 0, step) }, height, photosById(document.photos)) : null,
      ),
    );
    return spreads && { spreads };
  },
});

/** "Flip Horizontal" / "Flip Vertical". */
export const flipFramePhoto = defineOperation<{ spreadId: string; frame: FrameAddress; axis: 'flipH' | 'flipV' }>({
  name: 'flipFramePhoto',
  history: 'step',
  perform(document, _context, { spreadId, frame: address, axis }) {
    const spreads = changedSpread(document, spreadId, (spread) => withFrame(spread, address, (frame) => ({ ...frame, [axis]: !frame[axis] })));
    return spreads && { spreads };
  },
});

/** Delete on selected frames, or a hovered empty frame's remove button: the others stay put. */
export const removeFrames = defineOperation<{ spreadId: string; frames: FrameAddress[] }>({
  name: 'removeFrames',
  history: 'step',
  perform(document, _context, { spreadId, frames }) {
    const gone = new Set(frames.map(({ page, id }) => `${page}:${id}`));
    const spreads = changedSpread(document, spreadId, (spread) => {
      const left = spread.left.filter((frame) => !gone.has(`left:${frame.id}`));
      const right = spread.right.filter((frame) => !gone.has(`right:${frame.id}`));
      if (left.length === spread.left.length && right.length === spread.right.length) return null;
      return { ...spread, left, right };
    });
    return spreads && { spreads };
  },
});

/** The "Frame" button: an empty frame on the left page, each new one shifted a little. */
export const addEmptyFrame = defineOperation<{ spreadId: string; frameId: string }>({
  name: 'addEmptyFrame',
  tooltip: 'Add an empty frame to the spread',
  history: 'step',
  perform(document, _context, { spreadId, frameId }) {
    const spreads = changedSpread(document, spreadId, (spread) => {
      const k = 4 * (spread.left.length % 4);
      const frame: Frame = { id: frameId, x: 28 + k, y: 26 + k, w: 36, h: 44, imageId: null, crop: { x: 0, y: 0 }, scale: 1 };
      return { ...spread, left: [...spread.left, frame] };
    });
    return spreads && { spreads };
  },
});

/** One photo put into a frame; its rotation and flips stay, crop and scale start afresh. */
export const putPhotoInFrame = defineOperation<{ spreadId: string; frame: FrameAddress; photoId: string }>({
  name: 'putPhotoInFrame',
  history: 'step',
  perform(document, _context, { spreadId, frame: address, photoId }) {
    const photo = document.photos.find((candidate) => candidate.id === photoId);
    if (!photo) return null;
    const spreads = changedSpread(document, spreadId, (spread) =>
      withFrame(spread, address, (frame) => ({ ...frame, imageId: photo.id, crop: { x: 0, y: 0 }, scale: 1 })),
    );
    return spreads && { spreads, selectedPhotoIds: [] };
  },
});

/** Two frames exchange their photos; scale, rotation and flips stay with the frames. */
export const swapFramePhotos = defineOperation<{ spreadId: string; from: FrameAddress; to: FrameAddress }>({
  name: 'swapFramePhotos',
  history: 'step',
  perform(document, _context, { spreadId, from, to }) {
    if (from.page === to.page && from.id === to.id) return null;
    const spreads = changedSpread(document, spreadId, (spread) => {
      const a = spread[from.page]?.find((frame) => frame.id === from.id);
      const b = spread[to.page]?.find((frame) => frame.id === to.id);
      if (!a || !b) return null;
      const once = withFrame(spread, from, (frame) => ({ ...frame, imageId: b.imageId, crop: { x: 0, y: 0 } }));
      return once && withFrame(once, to, (frame) => ({ ...frame, imageId: a.imageId, crop: { x: 0, y: 0 } }));
    });
    return spreads && { spreads, selectedPhotoIds: [] };
  },
});

/** A frame's photo dropped on a page: the frame is emptied, the page re-fitted with the photo last. */
export const dropFrameOnPage = defineOperation<{ spreadId: string; from: FrameAddress; page: PageKey }>({
  name: 'dropFrameOnPage',
  history: 'step',
  perform(document, _context, { spreadId, from, page }) {
    const spreads = changedSpread(document, spreadId, (spread) => {
      const dragged = spread[from.page]?.find((frame) => frame.id === from.id);
      const table = photosById(document.photos);
      const photo = photoOf(table, dragged?.imageId);
      if (!photo) return null;
      const emptied = withFrame(spread, from, (frame) => ({ ...frame, imageId: null, crop: { x: 0, y: 0 } }));
      if (!emptied) return null;
      const photos = [...emptied[page].flatMap((frame) => photoOf(table, frame.imageId) ?? []), photo];
      const fitted = fitPage(photos, spacingFromSettings(document.settings), document.settings.size);
      return { ...emptied, [page]: fitted.map((frame): Frame => ({ ...frame, imageId: frame.imageId ?? null })) };
    });
    return spreads && { spreads, selectedPhotoIds: [] };
  },
});

/** "Replace Image…": the frame gets the new photo with crop 0, scale 1 and both flips off. */
export const replaceFramePhoto = defineOperation<{ spreadId: string; frame: FrameAddress; photo: PhotoRecord }>({
  name: 'replaceFramePhoto',
  history: 'step',
  perform(document, _context, { spreadId, frame: address, photo }) {
    const spreads = changedSpread(document, spreadId, (spread) =>
      withFrame(spread, address, (frame) => ({ ...frame, imageId: photo.id, crop: { x: 0, y: 0 }, scale: 1, flipH: false, flipV: false })),
    );
    if (!spreads) return null;
    const photos = document.photos.some((candidate) => candidate.id === photo.id) ? undefined : [...document.photos, photo];
    return { spreads, ...(photos ? { photos } : {}), message: { text: 'Image replaced', type: 'success' } };
  },
});

/** "Flip": the spread mirrored left to right (photos themselves not mirrored), backgrounds swapped. */
export const flipSpread = defineOperation<{ spreadId: string }>({
  name: 'flipSpread',
  history: 'step',
  perform(document, _context, { spreadId }) {
    const spreads = changedSpread(document, spreadId, (spread) => {
      const pages: Record<PageKey, Frame[]> = { left: [], right: [] };
      for (const from of ['left', 'right'] as const) {
        for (const frame of spread[from]) {
          const edge = 200 - ((from === 'left' ? frame.x : frame.x + 100) + frame.w);
          const to: PageKey = edge + frame.w / 2 < 100 ? 'left' : 'right';
          pages[to].push({ ...frame, id: frameIdForPage(frame.id, to), x: round1(to === 'left' ? edge : edge - 100) });
        }
      }
      return { ...spread, left: pages.left, right: pages.right, bgLeft: spread.bgRight, bgRight: spread.bgLeft };
    });
    return spreads && { spreads, message: { text: 'Spread flipped', type: 'success' } };
  },
});

/** Aspects closer than this to the shown image's are left alone. */
export const ASPECT_TOLERANCE = 0.002;

/** Every frame showing the photo with its crop limited to the photo's proportion; the same list when all fit. */
export function spreadsFittedToPhoto(spreads: Spread[], photoId: string, photos: PhotosById, pageHeight: number): Spread[] {
  let changed = false;
  const next = spreads.map((spread) => {
    if (isCoverSpread(spread)) return spread;
    const fit = (frames: Frame[]): Frame[] => {
      const fitted = frames.map((frame) => (frame.imageId === photoId ? reclamped(frame, pageHeight, photos) : frame));
      return fitted.some((frame, index) => frame !== frames[index]) ? fitted : frames;
    };
    const left = fit(spread.left);
    const right = fit(spread.right);
    if (left === spread.left && right === spread.right) return spread;
    changed = true;
    return { ...spread, left, right };
  });
  return changed ? next : spreads;
}

/**
 * Frames showing the photo fitted again to its proportion as the pool now records it (after a
 * reload gave it a new shape). A fact about the photo: every undo and redo step is fitted too.
 */
export const fitFramesToPhoto = defineOperation<{ photoId: string }>({
  name: 'fitFramesToPhoto',
  history: 'fact',
  perform(document, _context, { photoId }) {
    const spreads = spreadsFittedToPhoto(document.spreads, photoId, photosById(document.photos), pageHeightRef(document.settings.size));
    return spreads === document.spreads ? null : { spreads };
  },
});

/**
 * The display image shows a different shape than recorded: the photo's aspect is corrected in
 * the pool and every frame showing it is fitted again, in the present and in every undo and
 * redo step, so no step brings back a frame fitted to the wrong shape.
 */
export const correctPhotoAspect = defineOperation<{ photoId: string; aspect: number }>({
  name: 'correctPhotoAspect',
  history: 'fact',
  perform(document, _context, { photoId, aspect }) {
    if (!(aspect > 0) || !Number.isFinite(aspect)) return null;
    const known = document.photos.find((photo) => photo.id === photoId);
    if (!known || Math.abs(known.aspectRatio - aspect) < ASPECT_TOLERANCE) return null;
    const photos = document.photos.map((photo) => (photo.id === photoId ? { ...photo, aspectRatio: aspect } : photo));
    const spreads = spreadsFittedToPhoto(document.spreads, photoId, photosById(photos), pageHeightRef(document.settings.size));
    return { ...(spreads !== document.spreads ? { spreads } : {}), photos };
  },
});
