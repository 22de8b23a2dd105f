// The banner's two actions on the open album: "Locate originals…" and "Later".
import { useCallback, useRef } from 'react';
import type { PhotoRecord } from '../albumTypes';
import { hasNative } from '../../shell/bridge';
import { notify } from '../../shell/statusLine';
import { locateOriginals, type LocateOutcome } from './locateOriginals';
import { chooseImageFiles, relinkChosenFiles } from './locateInBrowser';
import { nativeRelinkIo, type RelinkIo } from './relinkIo';
import { relinkStatus } from './relinkTexts';

export interface RelinkingAlbum {
  photos: PhotoRecord[];
  setPhotos: (update: (photos: PhotoRecord[]) => PhotoRecord[]) => void;
  setAwaitingRelink: (photos: PhotoRecord[]) => void;
  /** The next autosave writes every photo's bytes again. */
  forgetWritten: () => void;
}

export interface RelinkingSources {
  io?: () => RelinkIo;
  chooseFiles?: () => Promise<File[]>;
}

export interface RelinkingActions {
  locate: () => Promise<void>;
  later: () => void;
}

export function useRelinking(album: RelinkingAlbum, sources: RelinkingSources = {}): RelinkingActions {
  const latest = useRef(album);
  latest.current = album;
  const { io = nativeRelinkIo, chooseFiles = chooseImageFiles } = sources;

  const locate = useCallback(async () => {
    const native = hasNative();
    try {
      const photos = latest.current.photos;
      let outcome: LocateOutcome | null;
      if (native) {
        outcome = await locateOriginals(photos, io());
      } else {
        const files = await chooseFiles();
        outcome = files.length > 0 ? await relinkChosenFiles(photos, files) : null;
      }
      if (!outcome) return;
      const { setPhotos, setAwaitingRelink, forgetWritten } = latest.current;
      // The records changed in place; a new list makes every view look again.
      setPhotos((list) => [...list]);
      forgetWritten();
      setAwaitingRelink(outcome.missing);
      const status = relinkStatus(outcome.relinked, outcome.missing.length, native ? 'file' : 'photo');
      notify(status.message, status.type);
    } catch (error) {
      console.error('Locate originals failed', error);
      notify('Could not locate originals', 'error');
    }
  }, [io, chooseFiles]);

  const later = useCallback(() => latest.current.setAwaitingRelink([]), []);
  return { locate, later };
}
