// The display images of the spread's photos: requested for the spread shown, the thumbnail drawn
// until one is ready. One that becomes ready during a gesture is shown once it ends: swapping
// images in would redraw (and decode) frames that are not moving.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { InnerSpread } from '../../documents/albumTypes';
import { spreadPhotos } from '../../documents/albumRules';
import type { PhotosById } from '../../documents/photoTable';
import { displayUrl, requestDisplay } from '../../intake/displayLoader';

export function useDisplayImages(spread: InnerSpread, photos: PhotosById, gestures: { readonly active: boolean }) {
  const [displayVersion, setDisplayVersion] = useState(0);
  const displayWaiting = useRef(false);

  useEffect(() => {
    const ready = () => {
      if (gestures.active) displayWaiting.current = true;
      else setDisplayVersion((version) => version + 1);
    };
    for (const photo of spreadPhotos(spread, photos)) requestDisplay(photo, ready, true);
  }, [spread, photos]);

  /** Shows the display images that became ready during the gesture that just ended. */
  const gestureEnded = useCallback(() => {
    if (displayWaiting.current) {
      displayWaiting.current = false;
      setDisplayVersion((version) => version + 1);
    }
  }, []);

  // Which display images are shown: read when the spread changes or one becomes ready, never per pointer move.
  const displays = useMemo(
    () => new Map(spreadPhotos(spread, photos).map((photo) => [photo.id, displayUrl(photo)])),
    [spread, photos, displayVersion],
  );
  return { displays, gestureEnded };
}
