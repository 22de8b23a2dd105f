// Display image loader: screen-size images made lazily for the photos that are shown, at most
// L loads at a time, photos of the visible spread or cover first. Finished images are kept per
// photo and version while the photo is in the open album, so any view can ask without waiting
// whether one is ready for the record it shows.
import type { PhotoRecord } from '../documents/albumTypes';
import { DisplayQueue, displayLoadLimit, type DisplayListener } from './displayQueue';
import { backgroundWorkAllowed } from '../shell/backgroundWork';
import { loadDisplayImage } from './loadDisplayImage';

export type DisplayReadyListener = DisplayListener;

function releaseAddress(url: string): void {
  if (url.startsWith('blob:')) URL.revokeObjectURL(url);
}

const loader = new DisplayQueue<PhotoRecord>({
  limit: displayLoadLimit(globalThis.navigator?.hardwareConcurrency),
  // Held during an export: the requests stay queued and are served after it.
  load: async (photo) => {
    await backgroundWorkAllowed();
    return loadDisplayImage(photo);
  },
  release: releaseAddress,
});

/**
 * Makes sure a display image will be made for the photo; the listener runs once when it is
 * ready. Priority requests are served before queued ones.
 */
export function requestDisplay(
  photo: PhotoRecord | null | undefined,
  listener?: DisplayReadyListener,
  priority = false,
): void {
  loader.request(photo, listener, priority);
}

export function requestDisplays(photos: readonly PhotoRecord[], listener?: DisplayReadyListener): void {
  loader.requestAll(photos, listener);
}

/** The ready display image of this version of the photo, or null when none is ready. */
export function displayUrl(photo: PhotoRecord): string | null {
  return loader.url(photo);
}

/** Frees the display images of photos that are not among these (deleted, or of a closed album). */
export function retainDisplays(photos: readonly PhotoRecord[]): void {
  loader.retain(photos);
}

/** Drops a photo's display image (after a reload or relink) and frees it. */
export function forgetDisplay(id: string): void {
  loader.forget(id);
}
