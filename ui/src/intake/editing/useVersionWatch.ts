// Runs the version watch over the placed photos, restarting it whenever the spreads or the
// placed files change.
import { useEffect, useMemo } from 'react';
import type { PhotoRecord, Spread } from '../../documents/albumTypes';
import { photosById } from '../../documents/photoTable';
import { backgroundWorkAllowed } from '../../shell/backgroundWork';
import { hasNative, invoke } from '../../shell/bridge';
import { newVersionMemory, startVersionWatch, watchedPhotos, type FileVersionEntry, type VersionMemory } from './versionWatch';
import type { ReloadFromOriginal } from './usePhotoReload';

/** Remembered for the whole interface session, across albums. */
const sessionMemory = newVersionMemory();

const nativeVersions = (paths: string[]) => invoke<FileVersionEntry[]>('file_versions', { paths });

export interface VersionWatchOptions {
  versions?: (paths: string[]) => Promise<FileVersionEntry[]>;
  memory?: VersionMemory;
  native?: () => boolean;
}

export function useVersionWatch(
  spreads: readonly Spread[],
  photos: readonly PhotoRecord[],
  reload: ReloadFromOriginal,
  options: VersionWatchOptions = {},
): void {
  const { versions = nativeVersions, memory = sessionMemory, native = hasNative } = options;
  const watched = useMemo(() => watchedPhotos(spreads, photosById(photos)), [spreads, photos]);
  // A change of the spreads restarts the watch; a pool change only when it changes the placed
  // files or their records (an import adding to the pool does not).
  const key = JSON.stringify([...watched].map(([path, photo]) => [path, photo.id, photo.url ?? null]));
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const stable = useMemo(() => watched, [spreads, key]);
  useEffect(() => {
    if (!native()) return;
    if (stable.size === 0) return;
    return startVersionWatch(stable, { versions, memory, reload: (photo) => reload(photo, true), allowed: backgroundWorkAllowed });
  }, [stable, reload, versions, memory, native]);
}
