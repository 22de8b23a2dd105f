// Reads capture times and focal points of pool photos in the background, a pass at a time, so
// that a photo's first crop and an album design find them ready. Not while an import runs: the
// native reads (the file's head, an attention map of each rendition) would take the processors
// from the renditions, and each answer would redraw the studio between batches; the pass starts
// once the import has ended, and an album design reads what it needs itself.
import { useEffect, useRef } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import type { AlbumOperation } from '../editor/operation';
import { hasFacts, notePhotoFacts, readPhotoFacts } from './photoFacts';

type Run = <Args>(operation: AlbumOperation<Args>, args: Args) => unknown;

export function usePhotoFacts(photos: readonly PhotoRecord[], run: Run, importing = false): void {
  const busy = useRef(false);
  const latest = useRef({ photos, run, importing });
  latest.current = { photos, run, importing };
  useEffect(() => {
    if (importing || busy.current || !photos.some((photo) => !hasFacts(photo))) return;
    busy.current = true;
    const pass = async () => {
      try {
        // An import beginning meanwhile stops the pass; its end starts a new one.
        while (!latest.current.importing) {
          const missing = latest.current.photos.filter((photo) => !hasFacts(photo));
          if (missing.length === 0) break;
          const facts = await readPhotoFacts(missing);
          latest.current.run(notePhotoFacts, { facts });
          // Photos gone from the pool meanwhile are not asked about again.
          const left = latest.current.photos.filter((photo) => !hasFacts(photo) && !facts.has(photo.id));
          if (left.length === 0) break;
        }
      } finally {
        busy.current = false;
      }
    };
    void pass();
  }, [photos, importing]);
}
