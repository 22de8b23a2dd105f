// Runs the version watch over the placed photos, restarting it whenever the spreads change.
import { useEffect } from 'react';
import type { Spread } from '../../documents/albumTypes';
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

export function useVersionWatch(spreads: readonly Spread[], reload: ReloadFromOriginal, options: VersionWatchOptions = {}): void {
  const { versions = nativeVersions, memory = sessionMemory, native = hasNative } = options;
  useEffect(() => {
    if (!native()) return;
    const watched = watchedPhotos(spreads);
    if (watched.size === 0) return;
    return startVersionWatch(watched, { versions, memory, reload: (photo) => reload(photo, true), allowed: backgroundWorkAllowed });
  }, [spreads, reload, versions, memory, native]);
}
