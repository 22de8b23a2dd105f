// Under WebDriver only: lets end-to-end tests read what the interface holds (the pool's
// records, the spreads in their stored form and the display images made), which the screen
// shows only as pictures.
import { useLayoutEffect } from 'react';
import type { PhotoRecord, Spread, StoredSpread } from '../documents/albumTypes';
import { storeSpreads } from '../documents/storedForm';
import { displayUrl } from '../intake/displayLoader';

interface AutomationView {
  photos: () => Array<Pick<PhotoRecord, 'id' | 'name' | 'size' | 'path' | 'url' | 'thumbUrl' | 'displayReady' | 'aspectRatio'>>;
  spreads: () => StoredSpread[];
  displayUrl: (id: string) => string | null;
}

export function useAutomationProbe(photos: readonly PhotoRecord[], spreads: readonly Spread[]): void {
  // Set before the browser paints, so a test that sees a text on screen reads the state behind it.
  useLayoutEffect(() => {
    if (!navigator.webdriver) return;
    const view: AutomationView = {
      photos: () =>
        photos.map(({ id, name, size, path, url, thumbUrl, displayReady, aspectRatio }) => ({
          id,
          name,
          size,
          path,
          url,
          thumbUrl,
          displayReady,
          aspectRatio,
        })),
      spreads: () => storeSpreads(spreads),
      displayUrl: (id) => {
        const photo = photos.find((candidate) => candidate.id === id);
        return photo ? displayUrl(photo) : null;
      },
    };
    (window as unknown as { __alboraView: AutomationView }).__alboraView = view;
  }, [photos, spreads]);
}
