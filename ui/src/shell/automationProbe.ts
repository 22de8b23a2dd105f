// Under WebDriver only: lets end-to-end tests read what the interface holds (the pool's
// records and the display images made), which the screen shows only as pictures.
import { useEffect } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import { displayUrl } from '../intake/displayLoader';

interface AutomationView {
  photos: () => Array<Pick<PhotoRecord, 'id' | 'name' | 'size' | 'path' | 'url' | 'thumbUrl' | 'displayReady' | 'aspectRatio'>>;
  displayUrl: (id: string) => string | null;
}

export function useAutomationProbe(photos: readonly PhotoRecord[]): void {
  useEffect(() => {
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
      displayUrl,
    };
    (window as unknown as { __alboraView: AutomationView }).__alboraView = view;
  }, [photos]);
}
