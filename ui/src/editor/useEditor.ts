// The spread editor's wiring for the application frame: the active spread, the operation
// runner, the pool selection as operations see it, the application's key layer, the quick-look
// photo and the tips panel. App.tsx only renders what this returns.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import type { AlbumDocumentControls } from '../documents/useAlbumDocument';
import { photoOf, photosById } from '../documents/photoTable';
import { confirm } from '../shell/confirmation';
import { notify } from '../shell/statusLine';
import { useSaveShortcut } from '../shell/saveShortcut';
import { DELETE_ALL_LABEL, DELETE_ALL_TEXT, DELETE_ALL_TITLE } from '../intake/photoDeletion';
import { registeredOperations, type AlbumOperation, type OperationContext } from './operation';
import { runOperation, operationEnabled, type OperationTarget } from './runOperation';
import { useActiveSpread, type ActiveSpreadControls } from './useActiveSpread';
import { applicationShortcut, shortcutsApply } from './applicationKeys';
import { installKeyRouter, useKeyLayer } from './keyRouter';
import { deleteAllPhotos, deletePhoto, deleteSelectedPhotos } from './operations';
import { useTipsPanel } from './tips/useTipsPanel';

/** The pool selection as the frame holds it. */
export interface PoolSelection {
  selection: PhotoRecord[];
  setSelection: (selection: PhotoRecord[]) => void;
}

export interface EditorControls {
  active: ActiveSpreadControls;
  /** Runs an operation against the latest document; the result it applied, or null. */
  run: <Args>(operation: AlbumOperation<Args>, args: Args) => ReturnType<typeof runOperation>;
  /** Whether the operation could run now (for a button's disabled state). */
  canRun: <Args>(operation: AlbumOperation<Args>, args?: Args) => boolean;
  /** Where results go; for code that runs operations itself (an arrange reply, a live drag). */
  target: OperationTarget;
  undo: () => void;
  redo: () => void;
  /** The pool selection, written through so a key right after a click sees it. */
  setSelection: (selection: PhotoRecord[]) => void;
  deletePhoto: (photoId: string) => void;
  deleteSelected: () => void;
  /** Asks first ("Delete all photos"), then empties the pool and every page. */
  deleteAll: () => Promise<void>;
  /** The photo of the last selected frame on the canvas; the canvas sets it. */
  setCurrentFramePhoto: (photo: PhotoRecord | null) => void;
  quickLook: PhotoRecord | null;
  closeQuickLook: () => void;
  /** "Tips & Shortcuts": opened from the header, and by itself for the first album ever. */
  tips: { open: boolean; show: () => void; close: () => void };
}

export function useEditor(album: AlbumDocumentControls, pool: PoolSelection): EditorControls {
  const { currentDocument, setSpreads, setSpreadsAndSettings, setSpreadsLive, rewriteSpreads, setPhotos, saveNow } = album;
  const active = useActiveSpread(album.spreads, useCallback(() => currentDocument()?.spreads ?? [], [currentDocument]));
  const { selectId, selectIndex, step, currentIndex, currentId } = active;

  // The selection the pool last rendered, unless a write since then is newer.
  const poolSetSelection = pool.setSelection;
  const selection = useRef({ seen: pool.selection, latest: pool.selection });
  if (selection.current.seen !== pool.selection) selection.current = { seen: pool.selection, latest: pool.selection };
  const setSelection = useCallback(
    (next: PhotoRecord[]) => {
      selection.current.latest = next;
      poolSetSelection(next);
    },
    [poolSetSelection],
  );

  const currentFramePhoto = useRef<PhotoRecord | null>(null);
  const setCurrentFramePhoto = useCallback((photo: PhotoRecord | null) => {
    currentFramePhoto.current = photo;
  }, []);
  // The quick look names its photo by id, so it shows the pool's record as it is now (relinked
  // or reloaded meanwhile too).
  const [quickLookId, setQuickLook] = useState<string | null>(null);
  const quickLook = useMemo(() => photoOf(photosById(album.photos), quickLookId), [album.photos, quickLookId]);
  const albumOpen = album.settings !== null;
  const tips = useTipsPanel(albumOpen);
  // The quick look shows a photo of the document it was opened in.
  const { documentSerial } = album;
  useEffect(() => setQuickLook(null), [documentSerial]);
  const closeQuickLook = useCallback(() => setQuickLook(null), []);

  const target = useMemo<OperationTarget>(
    () => ({
      currentDocument,
      currentContext: (): OperationContext => ({
        activeSpreadId: currentId(),
        selectedPhotoIds: selection.current.latest.map((photo) => photo.id),
      }),
      setSpreads,
      setSpreadsAndSettings,
      setSpreadsLive,
      rewriteSpreads,
      setPhotos,
      selectSpread: selectId,
      setSelection,
      notify,
    }),
    [currentDocument, currentId, setSpreads, setSpreadsAndSettings, setSpreadsLive, rewriteSpreads, setPhotos, selectId, setSelection],
  );

  const run = useCallback(<Args,>(operation: AlbumOperation<Args>, args: Args) => runOperation(operation, args, target), [target]);
  const canRun = useCallback(<Args,>(operation: AlbumOperation<Args>, args?: Args) => operationEnabled(operation, target, args), [target]);

  // Undo and redo keep the active position; the spread standing there may be another one.
  const { undo: albumUndo, redo: albumRedo } = album;
  const undo = useCallback(() => {
    const position = currentIndex();
    albumUndo();
    selectIndex(position);
  }, [albumUndo, currentIndex, selectIndex]);
  const redo = useCallback(() => {
    const position = currentIndex();
    albumRedo();
    selectIndex(position);
  }, [albumRedo, currentIndex, selectIndex]);

  const deleteSelected = useCallback(() => void run(deleteSelectedPhotos, undefined), [run]);
  const removePhoto = useCallback((photoId: string) => void run(deletePhoto, { photoId }), [run]);
  const deleteAll = useCallback(async () => {
    if (!canRun(deleteAllPhotos)) return;
    const confirmed = await confirm(DELETE_ALL_TEXT, { title: DELETE_ALL_TITLE, confirmLabel: DELETE_ALL_LABEL, danger: true });
    if (confirmed) run(deleteAllPhotos, undefined);
  }, [canRun, run]);

  const openQuickLook = useCallback((): boolean => {
    const photo = currentFramePhoto.current ?? selection.current.latest[selection.current.latest.length - 1] ?? null;
    if (photo) setQuickLook(photo.id);
    return photo !== null;
  }, []);

  useEffect(() => installKeyRouter(), []);
  useSaveShortcut(saveNow);
  useKeyLayer('application', (event) => {
    const albumOpen = currentDocument() !== null;
    const shortcut = applicationShortcut(event, albumOpen);
    if (shortcut === 'quickLook') {
      if (!openQuickLook()) return false;
    } else if (shortcut === 'undo') undo();
    else if (shortcut === 'redo') redo();
    else if (shortcut === 'previousSpread') step(-1);
    else if (shortcut === 'nextSpread') step(1);
    else {
      if (!shortcutsApply(event, albumOpen)) return false;
      const operation = registeredOperations().find((candidate) => candidate.keys?.(event) && operationEnabled(candidate, target));
      if (!operation) return false;
      // Holding a key that creates something makes one, not one per repeat.
      if (!(operation.creates && event.repeat)) runOperation(operation, undefined as never, target);
    }
    event.preventDefault();
    return true;
  });

  return {
    active,
    run,
    canRun,
    target,
    undo,
    redo,
    setSelection,
    deletePhoto: removePhoto,
    deleteSelected,
    deleteAll,
    setCurrentFramePhoto,
    quickLook,
    closeQuickLook,
    tips,
  };
}
