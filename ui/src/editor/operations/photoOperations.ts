// Taking photos off spreads: deleting them from the pool (one, the selection, or all), and the
// ✕ on a frame that removes its photo and re-fits the rest of the page. Every change of the
// spreads is one undo step; the pool itself is outside the history.
import type { Frame, InnerSpread, PageKey, PhotoRecord, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { wholePageFrame } from '../../documents/newRecords';
import { photoOf, photosById, type PhotosById } from '../../documents/photoTable';
import { withoutPhotoReferences } from '../../documents/albumRules';
import { deletedMessage, spreadsWithoutAnyPhoto, withoutPhotos as photosWithout } from '../../intake/photoDeletion';
import { fitPage, spacingFromSettings } from '../../layout';
import { defineOperation } from '../operation';
import { isDeleteKey } from '../applicationKeys';

function withoutPhotos(photos: PhotoRecord[], selection: readonly string[], spreads: Spread[], ids: readonly string[]) {
  const removed = new Set(ids);
  return {
    photos: photosWithout(photos, removed),
    selection: selection.filter((id) => !removed.has(id)),
    spreads: withoutPhotoReferences(spreads, removed),
  };
}

export const deletePhoto = defineOperation<{ photoId: string }>({
  name: 'deletePhoto',
  history: 'step',
  perform(document, context, { photoId }) {
    if (!document.photos.some((photo) => photo.id === photoId)) return null;
    const next = withoutPhotos(document.photos, context.selectedPhotoIds, document.spreads, [photoId]);
    return { photos: next.photos, spreads: next.spreads, selectedPhotoIds: next.selection };
  },
});

export const deleteSelectedPhotos = defineOperation({
  name: 'deleteSelectedPhotos',
  keys: isDeleteKey,
  history: 'step',
  enabled: (_document, context) => context.selectedPhotoIds.length > 0,
  perform(document, context) {
    const ids = context.selectedPhotoIds;
    if (ids.length === 0) return null;
    const next = withoutPhotos(document.photos, ids, document.spreads, ids);
    return {
      photos: next.photos,
      spreads: next.spreads,
      selectedPhotoIds: [],
      message: { text: deletedMessage(ids.length), type: 'success' },
    };
  },
});

/** Runs after the "Delete all photos" question was answered with "Delete all". */
export const deleteAllPhotos = defineOperation({
  name: 'deleteAllPhotos',
  history: 'step',
  enabled: (document) => document.photos.length > 0,
  perform(document) {
    if (document.photos.length === 0) return null;
    return { photos: [], selectedPhotoIds: [], spreads: spreadsWithoutAnyPhoto(document.spreads) };
  },
});

/** A page's frames after one is removed: the photos left re-fitted, or one empty full page. */
export function pageWithoutFrame(
  frames: readonly Frame[],
  frameId: string,
  page: PageKey,
  settings: { size: string; margin: number; gap: number },
  table: PhotosById,
): Frame[] {
  const kept = frames.flatMap((frame) => {
    const photo = frame.id !== frameId ? photoOf(table, frame.imageId) : null;
    return photo ? [{ frame, photo }] : [];
  });
  if (kept.length === 0) {
    return [wholePageFrame(page)];
  }
  const photos = kept.map(({ photo }) => photo);
  return fitPage(photos, spacingFromSettings(settings), settings.size).map((fitted): Frame => ({
    ...fitted,
    scale: kept[fitted.photoIndex]?.frame.scale ?? 1,
  }));
}

/** "Remove photo & reflow page": the frame goes, the page's other photos are laid out afresh. */
export const clearSlot = defineOperation<{ spreadId: string; page: PageKey; frameId: string }>({
  name: 'clearSlot',
  tooltip: 'Remove photo & reflow page',
  history: 'step',
  perform(document, _context, { spreadId, page, frameId }) {
    const index = document.spreads.findIndex((spread) => spread.id === spreadId);
    const spread = document.spreads[index];
    if (!spread || isCoverSpread(spread)) return null;
    const frames = spread[page] ?? [];
    if (!frames.some((frame) => frame.id === frameId)) return null;
    const changed: InnerSpread = { ...spread, [page]: pageWithoutFrame(frames, frameId, page, document.settings, photosById(document.photos)) };
    const spreads = [...document.spreads];
    spreads[index] = changed;
    return { spreads };
  },
});
