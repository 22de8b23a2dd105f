// The pool's operations on the open album: adding imported photos, selecting, deleting one,
// the selection or all of them, with what that does to the spreads.
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { PhotoRecord, Spread } from '../documents/albumTypes';
import { withoutPhotoReferences } from '../documents/albumRules';
import { confirm } from '../shell/confirmation';
import { notify } from '../shell/statusLine';
import {
  DELETE_ALL_LABEL,
  DELETE_ALL_TEXT,
  DELETE_ALL_TITLE,
  deletedMessage,
  spreadsWithoutAnyPhoto,
  withoutPhotos,
} from './photoDeletion';
import { keyDeletesSelection } from './poolRules';

interface AlbumPieces {
  photos: PhotoRecord[];
  spreads: Spread[];
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
  setSpreads: Dispatch<SetStateAction<Spread[]>>;
}

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** A modal dialog (the confirmation, the opening overlay, any other) owns the keyboard. */
function isDialogOpen(): boolean {
  return document.querySelector('[aria-modal="true"], dialog[open]') !== null;
}

export function usePoolOperations({ photos, spreads, setPhotos, setSpreads }: AlbumPieces) {
  const [selection, setSelection] = useState<PhotoRecord[]>([]);
  const latest = useRef({ photos, spreads, selection });
  latest.current = { photos, spreads, selection };

  const addPhotos = useCallback((added: PhotoRecord[]) => setPhotos((current) => [...current, ...added]), [setPhotos]);

  // Every change applies to the state as it is then, not as last drawn: an import batch that
  // lands in the same moment is kept.
  const remove = useCallback(
    (ids: Iterable<string>) => {
      const removed = new Set(ids);
      setPhotos((current) => withoutPhotos(current, removed));
      setSelection((current) => withoutPhotos(current, removed));
      setSpreads((current) => withoutPhotoReferences(current, removed));
    },
    [setPhotos, setSpreads],
  );

  const deletePhoto = useCallback((id: string) => remove([id]), [remove]);

  const deleteSelected = useCallback(() => {
    const count = latest.current.selection.length;
    if (count === 0) return;
    remove(latest.current.selection.map((p) => p.id));
    setSelection([]);
    notify(deletedMessage(count), 'success');
  }, [remove]);

  const deleteAll = useCallback(async () => {
    if (latest.current.photos.length === 0) return;
    const confirmed = await confirm(DELETE_ALL_TEXT, {
      title: DELETE_ALL_TITLE,
      confirmLabel: DELETE_ALL_LABEL,
      danger: true,
    });
    if (!confirmed) return;
    setPhotos([]);
    setSelection([]);
    setSpreads((current) => spreadsWithoutAnyPhoto(current));
  }, [setPhotos, setSpreads]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const press = {
        key: event.key,
        selectionCount: latest.current.selection.length,
        typing: isTextField(event.target),
        dialogOpen: isDialogOpen(),
      };
      if (!keyDeletesSelection(press)) return;
      event.preventDefault();
      deleteSelected();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [deleteSelected]);

  return { selection, setSelection, addPhotos, deletePhoto, deleteSelected, deleteAll };
}
