// The File menu's and the welcome screen's project file actions on the open album.
import { useCallback, useRef, useState } from 'react';
import type { AlbumDocumentControls } from './useAlbumDocument';
import { saveProjectFile, photosOnlyInAlbum, SaveCancelled, type SaveProgress } from './container/saveProjectFile';
import { OpenRefused, openProjectFile, type OpenSource } from './container/openProjectFile';
import { defaultProjectFileIo } from './container/projectFileIo';
import { whileOpening } from './container/carriedOriginals';
import {
  lightSaveQuestion,
  renamedAlbum,
  SAVE_CANCELLED,
  SAVE_UNDER_WAY,
  saveErrorStatus,
  savedStatus,
} from './container/projectFileTexts';
import { confirm } from '../shell/confirmation';
import { notify } from '../shell/statusLine';
import { relinkWhileOpening } from './relinking/relinkWhileOpening';

/** A project save under way, once its file has been chosen. */
export interface SaveUnderWay {
  light: boolean;
  progress: SaveProgress;
  cancelling: boolean;
}

export interface ProjectFileActions {
  /** One project save runs at a time: asked for again meanwhile, it is refused with a message. */
  saveLight: () => Promise<void>;
  savePortable: () => Promise<void>;
  saving: SaveUnderWay | null;
  /** Stops the save under way; the file chosen keeps its previous content. */
  cancelSave: () => void;
  /** Answers whether a file was opened. */
  openFile: () => Promise<boolean>;
  /** Opens the file handed to the application from outside, if one waits; whether one was opened. */
  openHandedOver: () => Promise<boolean>;
}

/** `onOpened` runs once an opened file's album is in place. */
export function useProjectFiles(album: AlbumDocumentControls, onOpened: () => void): ProjectFileActions {
  const { settings, photos, spreads, updateSettings, openLoaded, setOpening, flushAutosave } = album;
  const latest = useRef({ settings, photos, spreads });
  latest.current = { settings, photos, spreads };
  const [saving, setSaving] = useState<SaveUnderWay | null>(null);
  // Set from the moment a save is asked for (its question, its dialog) until it ended.
  const underWay = useRef<AbortController | null>(null);

  const runSave = useCallback(
    async (light: boolean, stop: AbortController) => {
      const { settings: current, photos: pool, spreads: list } = latest.current;
      if (!current) return;
      if (light) {
        const onlyInside = photosOnlyInAlbum(pool);
        if (onlyInside.length > 0) {
          const go = await confirm(lightSaveQuestion(onlyInside), { title: 'Save project (light)', confirmLabel: 'Save light file' });
          if (!go) return;
        }
      }
      try {
        const onProgress = (progress: SaveProgress) => setSaving((shown) => ({ light, progress, cancelling: shown?.cancelling ?? false }));
        const outcome = await saveProjectFile({ settings: current, photos: pool, spreads: list }, light, defaultProjectFileIo(), Date.now, {
          onProgress,
          signal: stop.signal,
        });
        if (!outcome) return;
        const name = renamedAlbum(current.name, outcome.name);
        if (name) updateSettings({ name });
        const status = savedStatus(light, outcome.missing);
        notify(status.message, status.type);
      } catch (error) {
        if (error instanceof SaveCancelled) {
          notify(SAVE_CANCELLED, 'info');
          return;
        }
        console.error('Save to file failed', error);
        notify(saveErrorStatus(error), 'error');
      }
    },
    [updateSettings],
  );

  const save = useCallback(
    async (light: boolean) => {
      if (underWay.current) {
        notify(SAVE_UNDER_WAY, 'info');
        return;
      }
      const stop = new AbortController();
      underWay.current = stop;
      try {
        await runSave(light, stop);
      } finally {
        underWay.current = null;
        setSaving(null);
      }
    },
    [runSave],
  );

  const cancelSave = useCallback(() => {
    underWay.current?.abort();
    setSaving((shown) => (shown ? { ...shown, cancelling: true } : shown));
  }, []);

  // Until the album is in place, the originals it carried are named by no stored album: no
  // clean-up of their folder runs meanwhile.
  const open = useCallback(async (source: OpenSource): Promise<boolean> => whileOpening(async () => {
    try {
      const document = await openProjectFile(defaultProjectFileIo(), () => setOpening({ done: 0, total: 0 }), source);
      if (!document) return false;
      const photos = await relinkWhileOpening(document.photos, { checkPaths: false, setOpening });
      // Edits of the album on screen reach its record before the opened album replaces it.
      await flushAutosave();
      openLoaded({ ...document, photos, savedAt: 0 });
      onOpened();
      return true;
    } catch (error) {
      console.error('Open file failed', error);
      notify(error instanceof OpenRefused ? error.message : 'Invalid project file', 'error');
      return false;
    } finally {
      setOpening(null);
    }
  }), [openLoaded, setOpening, flushAutosave, onOpened]);

  const saveLight = useCallback(() => save(true), [save]);
  const savePortable = useCallback(() => save(false), [save]);
  const openFile = useCallback(() => open('dialog'), [open]);
  const openHandedOver = useCallback(() => open('handed-over'), [open]);
  return { saveLight, savePortable, saving, cancelSave, openFile, openHandedOver };
}
