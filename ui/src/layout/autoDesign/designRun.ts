// One auto-design run: the photos' capture times, the story split, then the best variation of
// every spread from the layout worker, a chunk of spreads per request so that progress shows and
// a cancel is heard between chunks. Nothing here runs long on the interface thread: the search
// is the worker's, and the split is linear in the photos for a given density.
import type { AlbumSettings, PhotoRecord } from '../../documents/albumTypes';
import { isStarred } from '../../documents/photoRating';
import type { PhotoFacts } from '../../intake/photoFacts';
import { SUPERSEDED, type LayoutStyle, type Superseded, variationsRequest } from '../layoutClient';
import { spacingFromSettings } from '../size';
import type { AnyVariation } from '../applyVariation';
import type { DesignedSpread } from './designOperation';
import { coverPhoto, splitStory, type StoryPhoto } from './storySplit';

/** Spreads searched per worker request. */
export const SPREADS_PER_REQUEST = 12;

export interface DesignPort {
  facts(photos: readonly PhotoRecord[]): Promise<ReadonlyMap<string, PhotoFacts>>;
  /** Answers of one batch request on the design channel, or SUPERSEDED. */
  search(request: object): Promise<unknown[] | Superseded>;
}

export interface DesignProgress {
  phase: 'reading' | 'arranging';
  done: number;
  total: number;
}

export interface DesignPlan {
  spreads: DesignedSpread[];
  coverPhotoId: string | null;
}

export type StoryItem = StoryPhoto & { photo: PhotoRecord };

/** The story items of photos: capture time from EXIF, else the file's time; stars from the records. */
export function storyItems(photos: readonly PhotoRecord[], facts: ReadonlyMap<string, PhotoFacts>): StoryItem[] {
  return photos.map((photo) => {
    const known = facts.get(photo.id);
    const time = known?.capturedAt ?? photo.capturedAt ?? known?.modifiedAt ?? photo.modifiedAt ?? null;
    return { id: photo.id, name: photo.name, time, starred: isStarred(photo), photo };
  });
}

/** Thrown inside a run that was cancelled; the caller reports nothing for it. */
export class DesignCancelled extends Error {
  constructor() {
    super('Design cancelled');
  }
}

export async function runDesign(
  photos: readonly PhotoRecord[],
  options: { limit: number; style: LayoutStyle; settings: Pick<AlbumSettings, 'size' | 'margin' | 'gap'> },
  port: DesignPort,
  onProgress: (progress: DesignProgress) => void,
  cancelled: () => boolean,
): Promise<DesignPlan> {
  onProgress({ phase: 'reading', done: 0, total: photos.length });
  const facts = await port.facts(photos);
  if (cancelled()) throw new DesignCancelled();
  const items = storyItems(photos, facts);
  const groups = splitStory(items, options.limit);
  const spacing = spacingFromSettings(options.settings);
  const spreads: DesignedSpread[] = [];
  onProgress({ phase: 'arranging', done: 0, total: groups.length });
  for (let start = 0; start < groups.length; start += SPREADS_PER_REQUEST) {
    const chunk = groups.slice(start, start + SPREADS_PER_REQUEST);
    const requests = chunk.map((group) => variationsRequest(options.style, group.map((item) => item.photo), options.settings.size, spacing));
    const answers = await port.search({ op: 'batch', requests });
    if (answers === SUPERSEDED || cancelled()) throw new DesignCancelled();
    chunk.forEach((group, index) => {
      const variations = answers[index];
      const best = Array.isArray(variations) ? (variations[0] as AnyVariation | undefined) : undefined;
      if (best) spreads.push({ photoIds: group.map((item) => item.id), variation: best });
    });
    onProgress({ phase: 'arranging', done: Math.min(groups.length, start + chunk.length), total: groups.length });
  }
  return { spreads, coverPhotoId: coverPhoto(items)?.id ?? null };
}
