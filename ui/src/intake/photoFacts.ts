// Capture times and focal points of pool photos. Photos on disk ask the native half
// (`photo_facts`: EXIF and the file's modification time, and the attention map of the rendition
// the import cached); others know only their file's modification time. Each photo is asked about
// once per session; the answers are written into the pool as a fact, outside the undo history.
import type { PhotoRecord } from '../documents/albumTypes';
import { defineOperation } from '../editor/operation';
import { hasNative, invoke } from '../shell/bridge';

export interface PhotoFacts {
  capturedAt: number | null;
  modifiedAt: number | null;
  focus: { x: number; y: number } | null;
}

/** The native command reads at most this many paths per call. */
const PATHS_PER_CALL = 64;

type NativeFacts = { captured: number | null; modified: number | null; focus: { x: number; y: number } | null };

const finite = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

function focusOf(value: unknown): PhotoFacts['focus'] {
  if (typeof value !== 'object' || value === null) return null;
  const { x, y } = value as { x?: unknown; y?: unknown };
  const fx = finite(x);
  const fy = finite(y);
  return fx !== null && fy !== null && fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1 ? { x: fx, y: fy } : null;
}

/** A native answer element as facts; anything malformed reads as unknown. */
export function factsFromNative(value: unknown): PhotoFacts {
  const item = (typeof value === 'object' && value !== null ? value : {}) as Partial<NativeFacts>;
  return { capturedAt: finite(item.captured), modifiedAt: finite(item.modified), focus: focusOf(item.focus) };
}

const known = new Map<string, Promise<PhotoFacts>>();

const localFacts = (photo: PhotoRecord): PhotoFacts => {
  const modified = photo.file && 'lastModified' in photo.file ? finite((photo.file as File).lastModified) : null;
  return { capturedAt: null, modifiedAt: modified, focus: null };
};

/** Whether the record already carries what `readPhotoFacts` would find. */
export const hasFacts = (photo: PhotoRecord): boolean => photo.capturedAt !== undefined;

/** Facts of the photos by id; each photo is read once, then remembered (a failed read counts as unknown). */
export async function readPhotoFacts(photos: readonly PhotoRecord[], onRead?: (done: number) => void): Promise<Map<string, PhotoFacts>> {
  const fresh = photos.filter((photo) => !known.has(photo.id));
  const native = hasNative() ? fresh.filter((photo) => photo.path) : [];
  for (const photo of fresh) if (!native.includes(photo)) known.set(photo.id, Promise.resolve(localFacts(photo)));
  let done = photos.length - native.length;
  onRead?.(done);
  for (let start = 0; start < native.length; start += PATHS_PER_CALL) {
    const chunk = native.slice(start, start + PATHS_PER_CALL);
    const answer = invoke<unknown[]>('photo_facts', { paths: chunk.map((photo) => photo.path) }).then(
      (list) => (Array.isArray(list) ? list : []),
      (error) => {
        console.warn('Could not read capture times', error);
        return [] as unknown[];
      },
    );
    chunk.forEach((photo, index) => known.set(photo.id, answer.then((list) => (list[index] === undefined ? localFacts(photo) : factsFromNative(list[index])))));
    await answer;
    done += chunk.length;
    onRead?.(done);
  }
  const out = new Map<string, PhotoFacts>();
  for (const photo of photos) out.set(photo.id, await known.get(photo.id)!);
  return out;
}

/** Forgets what was read of a photo (its original was reloaded or relinked). */
export function forgetPhotoFacts(id: string): void {
  known.delete(id);
}

/** `notePhotoFacts`: the facts written into the pool's records; a fact, not an undo step. */
export const notePhotoFacts = defineOperation<{ facts: ReadonlyMap<string, PhotoFacts> }>({
  name: 'notePhotoFacts',
  history: 'fact',
  perform(document, _context, { facts }) {
    let changed = false;
    const photos = document.photos.map((photo) => {
      const found = facts.get(photo.id);
      if (!found || hasFacts(photo)) return photo;
      changed = true;
      return { ...photo, capturedAt: found.capturedAt, modifiedAt: found.modifiedAt, focus: found.focus };
    });
    return changed ? { photos } : null;
  },
});
