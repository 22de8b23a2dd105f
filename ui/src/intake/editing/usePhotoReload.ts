// "Reload from Original" and the silent reload of the version watch, on the open album.
import { useCallback, useRef, type Dispatch, type SetStateAction } from 'react';
import type { AlbumSettings, PhotoRecord, Spread } from '../../documents/albumTypes';
import { hasNative } from '../../shell/bridge';
import { notify } from '../../shell/statusLine';
import { forgetDisplay } from '../displayLoader';
import { nativeRebuildSources, rebuiltRecord, type RebuildSources } from './reloadFromOriginal';
import { replaceInPool, replaceInSpreads } from './replacePhoto';

export interface ReloadingAlbum {
  settings: AlbumSettings | null;
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
  setSpreads: Dispatch<SetStateAction<Spread[]>>;
}

export type ReloadFromOriginal = (photo: PhotoRecord, silent?: boolean) => Promise<void>;

export function usePhotoReload(album: ReloadingAlbum, sources: RebuildSources = nativeRebuildSources, native: () => boolean = hasNative): ReloadFromOriginal {
  const latest = useRef(album);
  latest.current = album;

  return useCallback(
    async (photo: PhotoRecord, silent = false) => {
      if (!native() || !photo.path) {
        if (!silent) notify('No original file on disk', 'error');
        return;
      }
      try {
        const fresh = await rebuiltRecord(photo, sources);
        forgetDisplay(photo.id);
        // The old record's image stays valid: undoing the change shows it again.
        const { settings, setPhotos, setSpreads } = latest.current;
        setPhotos((photos) => replaceInPool(photos, fresh));
        setSpreads((spreads) => replaceInSpreads(spreads, fresh, settings));
        if (!silent) notify('Reloaded from original', 'success');
      } catch (error) {
        console.warn('Reload failed', error);
        if (!silent) notify('Could not reload original', 'error');
      }
    },
    [sources, native],
  );
}
