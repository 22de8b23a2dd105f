// The recent-album list shown on the welcome screen. Reading it may fail quietly: the list then
// stays as it was. Card images of a replaced list are freed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listRecents, releaseRecentThumbs } from './sessionStore';
import type { RecentEntry } from './storedRecord';

export interface RecentAlbums {
  entries: RecentEntry[];
  /** How many readings have finished (successfully or not). */
  readCount: number;
  refresh: () => Promise<void>;
}

export function useRecents(): RecentAlbums {
  const [entries, setEntries] = useState<RecentEntry[]>([]);
  const [readCount, setReadCount] = useState(0);
  const shown = useRef<RecentEntry[]>([]);
  const latestRequest = useRef(0);

  const refresh = useCallback(async () => {
    const request = ++latestRequest.current;
    try {
      const next = await listRecents();
      // A slower, older reading must not replace a newer one.
      if (request !== latestRequest.current) {
        releaseRecentThumbs(next);
        return;
      }
      releaseRecentThumbs(shown.current);
      shown.current = next;
      setEntries(next);
    } catch (error) {
      console.error('Could not list recent projects', error);
    } finally {
      if (request === latestRequest.current) setReadCount((count) => count + 1);
    }
  }, []);

  useEffect(() => () => releaseRecentThumbs(shown.current), []);

  return { entries, readCount, refresh };
}
