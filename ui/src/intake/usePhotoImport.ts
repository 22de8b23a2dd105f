import { useCallback, useRef, useState } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import type { ImportTicket } from '../documents/albumImports';
import { hasNative, invoke } from '../shell/bridge';
import { requestDisplays } from './displayLoader';
import { importFiles, importPickedPaths, type ImportProgress, type ImportTarget, type PickedFile } from './importRuns';
import { combinedProgress, withRunProgress } from './poolRules';
import type { PhotoFile } from './photoRecords';

export interface PhotoImportHooks {
  photos: readonly PhotoRecord[];
  onAddPhotos: (photos: PhotoRecord[]) => void;
  /** Binds a run to the album open as it begins; photos of a run whose album has gone are dropped. */
  onImportStart?: () => ImportTicket;
  /** Redraws the pool once display images of imported photos are ready. */
  onDisplayReady?: () => void;
}

let lastRun = 0;

/** The pool's import runs: progress, the picker or file chooser, drops. */
export function usePhotoImport({ photos, onAddPhotos, onImportStart, onDisplayReady }: PhotoImportHooks) {
  const [runs, setRuns] = useState<ReadonlyMap<number, ImportProgress>>(new Map());
  const latest = useRef({ photos, onAddPhotos, onImportStart, onDisplayReady });
  latest.current = { photos, onAddPhotos, onImportStart, onDisplayReady };

  // Each run has its own progress and its own ticket, taken when its first progress is published
  // (as it starts) and handed back when it publishes null (as it ends). A run that imports
  // nothing publishes neither.
  const target = useCallback((): ImportTarget => {
    const run = ++lastRun;
    let ticket: ImportTicket | null = null;
    return {
      existing: () => latest.current.photos,
      addPhotos: (added) => latest.current.onAddPhotos(added),
      albumCurrent: () => ticket?.current() ?? true,
      onProgress: (next) => {
        if (next && !ticket) ticket = latest.current.onImportStart?.() ?? null;
        setRuns((current) => withRunProgress(current, run, next));
        if (!next) ticket?.finish();
      },
      requestDisplays: (kept) => requestDisplays(kept, () => latest.current.onDisplayReady?.()),
    };
  }, []);

  const importPicked = useCallback(
    (records: PickedFile[]): Promise<PhotoRecord[]> => (records.length > 0 ? importPickedPaths(records, target()) : Promise.resolve([])),
    [target],
  );
  const importFileList = useCallback((files: PhotoFile[]) => importFiles(files, target()), [target]);

  /** "Import Photographs" with the native picker; false when the file chooser must be used. */
  const pickNative = useCallback(async (): Promise<boolean> => {
    if (!hasNative()) return false;
    try {
      await importPicked(await invoke<PickedFile[]>('pick_photos'));
    } catch (err) {
      // A run clears its own progress however it ends; a failed pick never began one.
      console.error('Pick photos failed', err);
    }
    return true;
  }, [importPicked]);

  return { progress: combinedProgress(runs), importPicked, importFileList, pickNative };
}
