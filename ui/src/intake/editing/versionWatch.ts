// Noticing originals changed on disk (saved again by a photo editor): the placed photos'
// files are checked every 3 seconds and a photo whose file changed is reloaded.
import type { PhotoRecord, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { photoOf, type PhotosById } from '../../documents/photoTable';

export const CHECK_INTERVAL_MS = 3000;

export interface FileVersionEntry {
  path: string;
  size: number;
  modified_ms: number;
}

/** What the watch remembers across albums, for the whole interface session. */
export interface VersionMemory {
  /** Path → last version seen, size + ":" + modified_ms. */
  known: Map<string, string>;
  /** Paths whose reload is under way. */
  reloading: Set<string>;
  /** Paths whose check is under way: a slow disk never piles up checks of one file. */
  checking: Set<string>;
}

export const newVersionMemory = (): VersionMemory => ({ known: new Map(), reloading: new Set(), checking: new Set() });

/** The placed photos with a path, by path: covers' back, front and logo, pages' frames left then right. */
export function watchedPhotos(spreads: readonly Spread[], photos: PhotosById): Map<string, PhotoRecord> {
  const watched = new Map<string, PhotoRecord>();
  const note = (id: string | null | undefined) => {
    const photo = photoOf(photos, id);
    if (photo?.path) watched.set(photo.path, photo);
  };
  for (const spread of spreads) {
    if (isCoverSpread(spread)) {
      note(spread.backImageId);
      note(spread.frontImageId);
      note(spread.logoId);
    } else {
      for (const frame of [...spread.left, ...spread.right]) note(frame.imageId);
    }
  }
  return watched;
}

export interface VersionWatchDeps {
  versions: (paths: string[]) => Promise<FileVersionEntry[]>;
  /** Reloads the photo silently; its failure is its own business. */
  reload: (photo: PhotoRecord) => Promise<unknown>;
  memory: VersionMemory;
  interval?: number;
  /** Settles when checks may run; checks due meanwhile become one check once it settles. */
  allowed?: () => Promise<void>;
}

/** Checks at once and then every interval; answers the function that stops the watch. */
export function startVersionWatch(watched: ReadonlyMap<string, PhotoRecord>, deps: VersionWatchDeps): () => void {
  const { memory } = deps;
  let stopped = false;
  let held = false;

  const react = (entry: FileVersionEntry) => {
    const version = `${entry.size}:${entry.modified_ms}`;
    const before = memory.known.get(entry.path);
    memory.known.set(entry.path, version);
    const photo = watched.get(entry.path);
    if (before === undefined || before === version || memory.reloading.has(entry.path) || !photo) return;
    memory.reloading.add(entry.path);
    void deps
      .reload(photo)
      .catch(() => {})
      .finally(() => memory.reloading.delete(entry.path));
  };

  const check = async () => {
    if (deps.allowed) {
      if (held) return;
      held = true;
      await deps.allowed();
      held = false;
      if (stopped) return;
    }
    const paths = [...watched.keys()].filter((path) => !memory.checking.has(path));
    if (paths.length === 0) return;
    for (const path of paths) memory.checking.add(path);
    let answer: FileVersionEntry[];
    try {
      answer = await deps.versions(paths);
    } catch (error) {
      console.warn('Source image check failed', error);
      return;
    } finally {
      for (const path of paths) memory.checking.delete(path);
    }
    if (stopped || !Array.isArray(answer)) return;
    for (const entry of answer) react(entry);
  };

  void check();
  const timer = setInterval(() => void check(), deps.interval ?? CHECK_INTERVAL_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
