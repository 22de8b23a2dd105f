// Display image loader: makes screen-size images lazily for the photos that are shown.
// Only the request entry point exists so far; until the loader is built, photos are shown
// through their own `url`, so a request has nothing to do yet.
import type { PhotoRecord } from '../documents/albumTypes';

export type DisplayReadyListener = () => void;

/**
 * Makes sure a display image will be made for the photo; the listener runs once when it is
 * ready. Priority requests are served before queued ones.
 */
export function requestDisplay(
  photo: PhotoRecord | null | undefined,
  listener?: DisplayReadyListener,
  priority = false,
): void {
  void photo;
  void listener;
  void priority;
}
