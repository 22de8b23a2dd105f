// The File menu's and the welcome screen's project file actions on the open album.
import { useCallback, useRef } from 'react';
import type { AlbumDocumentControls } from './useAlbumDocument';
import { saveProjectFile, photosOnlyInAlbum } from './container/saveProjectFile';
import { OpenRefused, openProjectFile, type OpenSource } from './container/openProjectFile';
import { defaultProjectFileIo } from './container/projectFileIo';
import { lightSaveQuestion, renamedAlbum, saveErrorStatus, savedStatus } from './container/projectFileTexts';
import { confirm } from '../shell/confirmation';
import { notify } from '../shell/statusLine';
import { relinkWhileOpening } from './relinking/relinkWhileOpening';

export interface ProjectFileActions {
  saveLight: () => Promise<void>;
  savePortable: () => Promise<void>;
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

  const save = useCallback(
    async (light: boolean) => {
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
        const outcome = await saveProjectFile({ settings: current, photos: pool, spreads: list }, light, defaultProjectFileIo());
        if (!outcome) return;
        const name = renamedAlbum(current.name, outcome.name);
        if (name) updateSettings({ name });
        const status = savedStatus(light, outcome.missing);
        notify(status.message, status.type);
      } catch (error) {
        console.error('Save to file failed', error);
        notify(saveErrorStatus(error), 'error');
      }
    },
    [updateSettings],
  );

  const open = useCallback(async (source: OpenSource): Promise<boolean> => {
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
  }, [openLoaded, setOpening, flushAutosave, onOpened]);

  const saveLight = useCallback(() => save(true), [save]);
  const savePortable = useCallback(() => save(false), [save]);
  const openFile = useCallback(() => open('dialog'), [open]);
  const openHandedOver = useCallback(() => open('handed-over'), [open]);
  return { saveLight, savePortable, openFile, openHandedOver };
}
