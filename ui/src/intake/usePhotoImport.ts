import { useCallback, useRef, useState } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import { hasNative, invoke } from '../shell/bridge';
import { requestDisplays } from './displayLoader';
import { importFiles, importPickedPaths, type ImportProgress, type ImportTarget, type PickedFile } from './importRuns';
import type { PhotoFile } from './photoRecords';

export interface PhotoImportHooks {
  photos: readonly PhotoRecord[];
  onAddPhotos: (photos: PhotoRecord[]) => void;
  onImportingChange?: (importing: boolean) => void;
  /** Redraws the pool once display images of imported photos are ready. */
  onDisplayReady?: () => void;
}

/** The pool's import runs: progress, the picker or file chooser, drops. */
export function usePhotoImport({ photos, onAddPhotos, onImportingChange, onDisplayReady }: PhotoImportHooks) {
  const [progress, setProgress] = useState<ImportProgress | null>(null);
  const latest = useRef({ photos, onAddPhotos, onImportingChange, onDisplayReady });
  latest.current = { photos, onAddPhotos, onImportingChange, onDisplayReady };

  const target = useCallback(
    (): ImportTarget => ({
      existing: () => latest.current.photos,
      addPhotos: (added) => latest.current.onAddPhotos(added),
      onProgress: (next) => {
        setProgress(next);
        latest.current.onImportingChange?.(next !== null);
      },
      requestDisplays: (kept) => requestDisplays(kept, () => latest.current.onDisplayReady?.()),
    }),
    [],
  );

  const importPicked = useCallback(
    (records: PickedFile[]) => (records.length > 0 ? importPickedPaths(records, target()) : Promise.resolve()),
    [target],
  );
  const importFileList = useCallback((files: PhotoFile[]) => importFiles(files, target()), [target]);

  /** "Import Photographs" with the native picker; false when the file chooser must be used. */
  const pickNative = useCallback(async (): Promise<boolean> => {
    if (!hasNative()) return false;
    try {
      await importPicked(await invoke<PickedFile[]>('pick_photos'));
    } catch (err) {
      console.error('Pick photos failed', err);
      setProgress(null);
      latest.current.onImportingChange?.(false);
    }
    return true;
  }, [importPicked]);

  return { progress, importPicked, importFileList, pickNative };
}
