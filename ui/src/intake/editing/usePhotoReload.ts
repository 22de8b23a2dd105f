// "Reload from Original" and the silent reload of the version watch, on the open album.
import { useCallback, useRef, type Dispatch, type SetStateAction } from 'react';
import type { PhotoRecord } from '../../documents/albumTypes';
import { hasNative } from '../../shell/bridge';
import { notify } from '../../shell/statusLine';
import { forgetDisplay } from '../displayLoader';
import { nativeRebuildSources, rebuiltRecord, type RebuildSources } from './reloadFromOriginal';
import { replaceInPool } from './replacePhoto';

export interface ReloadingAlbum {
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
  /**
   * Fits every frame showing the photo to its proportion as the pool now records it, in the
   * present and in every undo and redo step (a new shape moves the crop limits).
   */
  fitFrames: (photoId: string) => void;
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
        // The file itself changed: no step of the history can bring the old picture back, so
        // the reload is a change of the pool, which frames read by id, and not an undo step.
        if (photo.url?.startsWith('blob:') && photo.url !== fresh.url && photo.url !== fresh.thumbUrl) URL.revokeObjectURL(photo.url);
        const { setPhotos, fitFrames } = latest.current;
        setPhotos((photos) => replaceInPool(photos, fresh));
        fitFrames(photo.id);
        if (!silent) notify('Reloaded from original', 'success');
      } catch (error) {
        console.warn('Reload failed', error);
        if (!silent) notify('Could not reload original', 'error');
      }
    },
    [sources, native],
  );
}
